#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// An array that is never changed once made, shared by every copy of its holder: copying a
// holder of millions of records (a prepared mesh, handed from the model's plan to the encoders,
// the figures and the 3D view, or kept for the next plan) costs a count, not the records, and
// two threads may read it at once. It reads as a const std::vector does; it is set whole, from
// a vector moved in, and never changed in place.
template <typename T, typename Allocator = std::allocator<T>>
class SharedArray {
  public:
    using Vector = std::vector<T, Allocator>;
    using value_type = T;
    using const_iterator = typename Vector::const_iterator;

    SharedArray() = default;
    SharedArray(Vector elements)  // NOLINT: a vector converts implicitly, as it is moved in
        : elements_(Hold(std::move(elements))) {}
    SharedArray(std::initializer_list<T> elements) : elements_(Hold(Vector(elements))) {}

    SharedArray& operator=(Vector elements) {
        elements_ = Hold(std::move(elements));
        return *this;
    }
    SharedArray& operator=(std::initializer_list<T> elements) {
        elements_ = Hold(Vector(elements));
        return *this;
    }

    // The elements as a vector; an empty one when none were set.
    const Vector& Elements() const { return elements_ ? *elements_ : Empty(); }
    operator const Vector&() const { return Elements(); }  // NOLINT: reads as the vector

    std::size_t size() const { return elements_ ? elements_->size() : 0; }
    bool empty() const { return size() == 0; }
    const T* data() const { return elements_ ? elements_->data() : nullptr; }
    const T& operator[](std::size_t k) const { return (*elements_)[k]; }
    const T& front() const { return elements_->front(); }
    const T& back() const { return elements_->back(); }
    const_iterator begin() const { return Elements().begin(); }
    const_iterator end() const { return Elements().end(); }

    friend bool operator==(const SharedArray& a, const SharedArray& b) {
        return a.Elements() == b.Elements();
    }
    friend bool operator!=(const SharedArray& a, const SharedArray& b) { return !(a == b); }

  private:
    // Nothing is held for no elements, so that an empty array takes no memory.
    static std::shared_ptr<const Vector> Hold(Vector elements) {
        if (elements.empty()) return nullptr;
        return std::make_shared<const Vector>(std::move(elements));
    }
    static const Vector& Empty() {
        static const Vector empty;
        return empty;
    }

    std::shared_ptr<const Vector> elements_;
};
