#pragma once

#include "Fault.h"

// How far a long step has come (a load, a simplification, a model's plan, a write), told to
// whoever waits for it, and how that one asks it to stop. Every long step of the core takes a
// Progress* (null: it reports nowhere and never stops) and reports at coarse steps (a few MB of
// XML, a hundredth of a mesh file's rows, one archive member, a MiB written), so a report costs
// nothing a step could measure, yet comes often enough that a request to stop is heard within
// a few hundredths of a second.
class Progress {
  public:
    virtual ~Progress() = default;

    // Called with the part of the step done, 0..1, never falling; false asks the step to stop
    // (it then ends with a Cancelled fault and changes nothing). A step whose size cannot be
    // known yet (a pipe still being read) reports the same part again, so that a request to
    // stop is still heard.
    virtual bool Advance(double fraction) = 0;
};

// A part of a step, from..to of the whole, reported to its parent as its own 0..1: inputs of a
// load, members of an archive, documents, or the parts of a model's plan each report through a
// span of their own without knowing what lies around them. A span of no parent reports nowhere
// and never asks to stop. Once the parent has asked to stop, every later report returns false
// too.
class ProgressSpan final : public Progress {
  public:
    ProgressSpan(Progress* parent, double from, double to)
        : parent_(parent), from_(from), to_(to) {}

    bool Advance(double fraction) override {
        if (stopped_) return false;
        if (parent_ == nullptr) return true;
        if (fraction < 0) fraction = 0;
        if (fraction > 1) fraction = 1;
        stopped_ = !parent_->Advance(from_ + (to_ - from_) * fraction);
        return !stopped_;
    }

    // The span from..to of this one (each 0..1 of it), reporting through it.
    ProgressSpan Part(double from, double to) { return ProgressSpan(this, from, to); }

    bool Stopped() const { return stopped_; }

  private:
    Progress* parent_;
    double from_;
    double to_;
    bool stopped_ = false;
};

// The fault of a step that its progress asked to stop.
inline Fault CancelledFault() {
    return MakeFault(FaultKind::Cancelled, "cancelled");
}
