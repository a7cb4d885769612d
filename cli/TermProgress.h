#pragma once

#include <ostream>

#include "Progress.h"

// A load's progress as GDAL's command-line tools show it, on one line of err:
// "0...10...20...30...40...50...60...70...80...90...100 - done." — a figure at every tenth and
// a dot at every fortieth between them, written as the load reaches them.
class TermProgress final : public Progress {
  public:
    explicit TermProgress(std::ostream& err) : err_(err) {}

    // Writes the marks up to fraction that are not written yet. Never asks to stop.
    bool Advance(double fraction) override;

    // Ends the line: with the rest of the marks and " - done." when the load succeeded, else
    // with a line end alone (when anything was written), so that the fault's line follows.
    void Finish(bool done);

  private:
    std::ostream& err_;
    int written_ = -1;  // the last mark written, 0..40; -1 before the first
};
