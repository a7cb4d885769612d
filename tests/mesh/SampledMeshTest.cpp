/*
 * Checks how a terrain grid is thinned to an output size, cut into triangles, masked by land and
 * tinted by height. BuildGrid fills the grid through a callback taking column i and row j, and
 * SampledGrid, given only an output size, then picks vertices from it. Triangles hold indices into
 * the sampled output, row by row, which LandMask uses to decide what is kept. The height tint is
 * taken from the full grid instead, so sampling must not change it.
 */
#include "SampledGrid.h"

#include <gtest/gtest.h>

#include <vector>

#include "HeightTint.h"
#include "OutputSampling.h"
#include "Triangles.h"
#include "VrmlTestGrid.h"

namespace {

class SampledMesh : public VrmlTestGrid {};

}  // namespace

TEST_F(SampledMesh, VerticesFollowTheSamplingRuleRowByRow) {
    // Each vertex carries its own grid place in x (column) and z (row).
    BuildGrid(23, 11, [](GridVertex& v, int i, int j) {
        v.x = static_cast<float>(i);
        v.z = static_cast<float>(j);
    });
    const SampledGrid grid(20, 10);
    ASSERT_EQ(grid.VertexCount(), 200);
    // The cursors state the expected rule on their own: each Next gives the following source
    // index, so it is called once per output row or column, and columns need a fresh cursor in
    // every row.
    SamplingCursor rows(11, 10);
    for (int32_t r = 0; r < 10; ++r) {
        const int32_t row = rows.Next();
        SamplingCursor cols(23, 20);
        for (int32_t c = 0; c < 20; ++c) {
            const GridVertex& v = grid.Vertex(r, c);
            EXPECT_EQ(v.x, cols.Next()) << r << "," << c;
            EXPECT_EQ(v.z, row) << r << "," << c;
        }
    }
    EXPECT_EQ(grid.GridCol(6), 7);  // 23 -> 20 skips column 6
    EXPECT_TRUE(SampledGrid(0, 10).Empty());
    EXPECT_TRUE(SampledGrid(10, -1).Empty());
}

TEST_F(SampledMesh, TrianglesOfACellAndTheirOrder) {
    const struct {
        // Cells count from 1: with 10 columns, cell (2, 5) has its top-left corner at (2 - 1) * 10
        // + (5 - 1) = 14.
        int64_t r, c;
        bool second;
        Triangle expected;
    } cases[] = {
        {1, 1, false, {0, 10, 1}},  {1, 1, true, {1, 10, 11}},   {9, 9, false, {88, 98, 89}},
        {9, 9, true, {89, 98, 99}}, {2, 5, false, {14, 24, 15}},
    };
    for (const auto& c : cases) {
        const Triangle t = CellTriangle(10, c.r, c.c, c.second);
        EXPECT_EQ(t.a, c.expected.a);
        EXPECT_EQ(t.b, c.expected.b);
        EXPECT_EQ(t.c, c.expected.c);
    }
}

TEST_F(SampledMesh, LandMaskKeepsTrianglesWithALandCorner) {
    // A 2 x 2 output: one cell, corners top-left 0, top-right 1, bottom-left 2, bottom-right 3.
    const struct {
        const char* land;  // which corners are land
        // Corners 1 and 2 lie on the diagonal both triangles share, so either keeps both; 0 and 3
        // belong to one triangle each.
        bool first, second;
    } cases[] = {
        {"", false, false}, {"0", true, false}, {"3", false, true},
        {"1", true, true},  {"2", true, true},  {"0123", true, true},
    };
    for (const auto& c : cases) {
        const std::string land = c.land;
        BuildGrid(2, 2, [&](GridVertex& v, int i, int j) {
            v.y =
                land.find(static_cast<char>('0' + j * 2 + i)) != std::string::npos ? 0.0f : -0.001f;
        });
        const SampledGrid grid(2, 2);
        const LandMask mask(grid);
        std::vector<bool> kept;
        // No mask is passed here, so both triangles arrive and Keeps is asked about each directly.
        ForEachTriangle(grid, nullptr, [&](const Triangle& t) { kept.push_back(mask.Keeps(t)); });
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(kept[0], c.first) << c.land;
        EXPECT_EQ(kept[1], c.second) << c.land;
        EXPECT_EQ(TriangleCount(grid, &mask), c.first + c.second) << c.land;
        EXPECT_EQ(TriangleCount(grid, nullptr), 2);
        ReleaseGrid();
    }
}

TEST_F(SampledMesh, LandIsNotBelowMinusEightTenthsOfAMetre) {
    const struct {
        float y;
        bool land;
    } cases[] = {{-0.0008f, true}, {-0.0009f, false}, {-0.001f, false}, {0.0f, true}};
    for (const auto& c : cases) {
        GridVertex v{};
        v.y = c.y;
        EXPECT_EQ(IsLand(v), c.land) << c.y;
    }
}

TEST_F(SampledMesh, HeightTintSpansTheWholeGrid) {
    // The highest point lies in a column the output skips; it still sets the range.
    BuildGrid(11, 10, [](GridVertex& v, int i, int j) { v.y = i == 10 && j == 3 ? 0.5f : 0.1f; });
    terrainGrid.vertices[0].y = -0.001f;
    const HeightTint tint = GridHeightTint();
    EXPECT_DOUBLE_EQ(tint.lo, static_cast<double>(-0.001f));
    // The extra 0.001 widens the range to about 0.502, so the top, 0.501 above lo, stays just
    // under 1.
    EXPECT_DOUBLE_EQ(tint.scale, 1.0 / (static_cast<double>(0.5f) - tint.lo + 0.001));
    EXPECT_DOUBLE_EQ(tint.At(-0.001f), 0.0);
    EXPECT_LT(tint.At(0.5f), 1.0);
}
