#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// What SharedArray keeps beside elements that have no summary.
struct NoSummary {
    template <typename Vector>
    static NoSummary Of(const Vector&) {
        return {};
    }
};

// An array that is never changed once made, shared by every copy of its holder: copying a
// holder of millions of records (a prepared mesh, handed from the model's plan to the encoders,
// the figures and the 3D view, or kept for the next plan) costs a count, not the records, and
// two threads may read it at once. It reads as a const std::vector does; it is set whole, from
// a vector moved in, and never changed in place. Summary::Of(elements) is worked out once when
// the elements are set and kept with them (Summary()), so that it always describes them: what
// a reader would otherwise find by a pass over millions of records, each time it asks.
template <typename T, typename Allocator = std::allocator<T>, typename SummaryType = NoSummary>
class SharedArray {
  public:
    using Vector = std::vector<T, Allocator>;
    using value_type = T;
    using const_iterator = typename Vector::const_iterator;

    SharedArray() = default;
    SharedArray(Vector elements)  // NOLINT: a vector converts implicitly, as it is moved in
        : held_(Hold(std::move(elements))) {}
    SharedArray(std::initializer_list<T> elements) : held_(Hold(Vector(elements))) {}

    SharedArray& operator=(Vector elements) {
        held_ = Hold(std::move(elements));
        return *this;
    }
    SharedArray& operator=(std::initializer_list<T> elements) {
        held_ = Hold(Vector(elements));
        return *this;
    }

    // The elements as a vector; an empty one when none were set.
    const Vector& Elements() const { return held_ ? held_->elements : Empty().elements; }
    operator const Vector&() const { return Elements(); }  // NOLINT: reads as the vector
    // The summary of the elements (of none when none were set).
    const SummaryType& Summary() const { return held_ ? held_->summary : Empty().summary; }

    std::size_t size() const { return Elements().size(); }
    bool empty() const { return size() == 0; }
    const T* data() const { return Elements().data(); }
    const T& operator[](std::size_t k) const { return held_->elements[k]; }
    const T& front() const { return held_->elements.front(); }
    const T& back() const { return held_->elements.back(); }
    const_iterator begin() const { return Elements().begin(); }
    const_iterator end() const { return Elements().end(); }

    friend bool operator==(const SharedArray& a, const SharedArray& b) {
        return a.Elements() == b.Elements();
    }
    friend bool operator!=(const SharedArray& a, const SharedArray& b) { return !(a == b); }

  private:
    struct Held {
        explicit Held(Vector e) : elements(std::move(e)), summary(SummaryType::Of(elements)) {}
        const Vector elements;
        const SummaryType summary;
    };

    // Nothing is held for no elements, so that an empty array takes no memory.
    static std::shared_ptr<const Held> Hold(Vector elements) {
        if (elements.empty()) return nullptr;
        return std::make_shared<const Held>(std::move(elements));
    }
    static const Held& Empty() {
        static const Held empty{Vector()};
        return empty;
    }

    std::shared_ptr<const Held> held_;
};
