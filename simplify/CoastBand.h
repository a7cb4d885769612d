#pragma once

#include <cstdint>
#include <vector>

#include "Simplify.h"

// The points of a height field that lie more than a cell from its coast: open sea (a sea point
// with no land among its eight neighbours) and inland (a land point with no sea among them).
// Every other point lies in the band along the coast. The simplifier keeps a triangle that has
// a land corner off open sea, and one whose corners are all at sea off inland, so that the
// coast a model shows stays within a cell of the coast of its points.
//
// A bit a point, each row whole 64-bit words (bit k of word k / 64 is column k): 1/32 of the
// field's heights for both marks.
class CoastBand {
  public:
    // Marks the points of field; land is a height at or above landFromKm. A field without
    // both land and sea has no coast and marks nothing (Empty). Throws std::bad_alloc when
    // memory cannot be had.
    CoastBand(const HeightField& field, double landFromKm);

    // True when the field is all land or all sea: no point is marked.
    bool Empty() const { return openSea_.empty(); }

    // The open-sea and inland bits of grid row row (0 the northern); not for an empty band.
    const uint64_t* OpenSeaRow(int32_t row) const { return &openSea_[Word(row)]; }
    const uint64_t* InlandRow(int32_t row) const { return &inland_[Word(row)]; }

    // Whether the point of grid row row and column col is open sea, or inland; false for
    // every point of an empty band.
    bool OpenSea(int32_t row, int32_t col) const { return Bit(openSea_, row, col); }
    bool Inland(int32_t row, int32_t col) const { return Bit(inland_, row, col); }

  private:
    size_t Word(int32_t row) const { return static_cast<size_t>(row) * words_; }
    bool Bit(const std::vector<uint64_t>& bits, int32_t row, int32_t col) const {
        if (bits.empty()) return false;
        return (bits[Word(row) + (static_cast<size_t>(col) >> 6)] >> (col & 63)) & 1;
    }

    size_t words_ = 0;  // words a row
    std::vector<uint64_t> openSea_, inland_;
};
