#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A set of a grid's points (or of a mesh's vertices) as one bit each: point k (row * cols +
// column for a grid) is bit k % 64 of word k / 64. It costs a bit a point once a point is in
// it, and nothing while none is: an empty set holds no words.
class PointBits {
  public:
    // Whether the set holds point k. Any k may be asked; one past the set's room is not in it.
    bool Has(std::size_t k) const {
        const std::size_t word = k >> 6;
        return word < words_.size() && ((words_[word] >> (k & 63)) & 1u) != 0;
    }

    // Whether the set holds no point at all: no room taken, or none set in it.
    bool Empty() const;

    // Makes room for points 0 .. points - 1, none of them in the set, once; later calls with
    // the same count keep what the set holds. Throws std::bad_alloc when the room cannot be had.
    void Reserve(std::size_t points);

    // Adds point k, or the points first .. first + count - 1. Reserve must have made room.
    void Add(std::size_t k) { words_[k >> 6] |= uint64_t{1} << (k & 63); }
    void AddRun(std::size_t first, std::size_t count);

    // How many of the points first .. first + count - 1 the set holds.
    std::size_t CountRun(std::size_t first, std::size_t count) const;

    // Adds the points from .. from + count - 1 of source, each at its place from at on in this
    // set: source's point from + m becomes point at + m. Reserve must have made room here.
    void CopyRun(const PointBits& source, std::size_t from, std::size_t count, std::size_t at);

    // The bytes the set holds.
    std::size_t Bytes() const { return words_.size() * sizeof(uint64_t); }

  private:
    std::vector<uint64_t> words_;
};
