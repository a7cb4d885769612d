#pragma once

#include <cstdint>

#include "PointBits.h"

// Gives the points of a grid that were read without a height the height of the ground around
// them, where the ground around them says enough, and marks the rest as having no height.
//
// heightsKm holds cols * rows values, row-major (row r, column c at r * cols + c): heights in
// km, kNoHeightKm (the sea), kUncoveredKm (a cell no input covers), kWaterGapKm (inland water
// without a height) or kDataGapKm (any other point without data). On return it holds no marker:
// - every kUncoveredKm point becomes kNoHeightKm, and counts as one for the rules below;
// - every kWaterGapKm point is filled;
// - a kDataGapKm point is filled when its region (its 4-connected kDataGapKm points) is
//   enclosed: no point of it lies on the grid's outer edge or beside a kNoHeightKm point;
//   the points of every other such region become kNoHeightKm;
// - the points filled together (4-connected points of either marker) take the membrane
//   (Laplace) surface spanned by the heights beside them: each point is the mean of its
//   neighbours, where beyond the grid's edge and at kNoHeightKm points the surface is left
//   free. No filled height lies outside the lowest and highest height beside its region; a
//   single point is the mean of its neighbours' heights. A region beside no height at all
//   becomes kNoHeightKm.
// With keepGaps nothing is filled: every marker becomes kNoHeightKm.
// Every point that a marker leaves at kNoHeightKm (every one but the sea's) is added to
// noData, when given: it is made room for (PointBits::Reserve, cols * rows points) at the
// first such point and left as it was when there is none.
// A grid without a marker is read once and left as it is. cols or rows below 1: nothing is
// done. The surface is found by multigrid (Membrane.h), so time follows the points filled
// whatever a region's width. Scratch memory: a bit a point of the grid once it has a gap,
// and for the largest region filled about 4 bytes a point when it fills its area (a lake, a
// gap inside a ring of land), less for thin ones. Time is bounded: the filling of all regions
// together takes at most 64 million point updates and 16 more per point of the grid, though
// every region gets a cycle (a narrow one 16 sweeps); a region cut short (only regions of
// millions of points reach that) keeps a smoothed surface, within centimetres of the settled
// one for a lake of 76 million points, rather than the settled one. noData takes a bit a
// point of the grid once it has a point without data. Throws std::bad_alloc when scratch
// memory or noData's cannot be had.
void FillHeightGaps(float* heightsKm, int32_t cols, int32_t rows, bool keepGaps,
                    PointBits* noData = nullptr);
