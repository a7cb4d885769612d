#include "PrepareMesh.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "GridLayout.h"
#include "OutputSampling.h"
#include "PrepareSimplifiedMesh.h"
#include "Triangles.h"
#include "VrmlTestGrid.h"

namespace {

// The grid index each of outSize outputs picks by the shared rule.
std::vector<int32_t> Picks(int32_t gridSize, int32_t outSize) {
    std::vector<int32_t> picks;
    // One cursor has to serve all the picks in order, as it reaches a position by repeated
    // addition.
    SamplingCursor cursor(gridSize, outSize);
    for (int32_t k = 0; k < outSize; ++k) picks.push_back(cursor.Next());
    return picks;
}

// Compares bytes, not values: 0.0 and -0.0 differ here, and so would any padding in the record.
bool SameRecord(const GridVertex& a, const GridVertex& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(PrepareMesh, VerticesFollowTheSamplingRuleRowByRow) {
    // Each height tells its grid place: 1000 per row, 1 per column.
    const TerrainGrid grid = RegularGrid(23, 11, [](int i, int j) { return 1000.0 * j + i; });
    // 11 rows to 10 keep rows 0 to 9, and 23 columns to 20 leave out columns 6, 14 and 22. The
    // heights are whole numbers small enough to be exact as floats, so they can be compared for
    // equality.
    const PreparedMesh mesh = MeshOf(grid, 20, 10);
    ASSERT_EQ(mesh.VertexCount(), 200);
    EXPECT_EQ(mesh.outCols, 20);
    EXPECT_EQ(mesh.outRows, 10);
    EXPECT_EQ(mesh.gridRows, Picks(11, 10));
    EXPECT_EQ(mesh.gridCols, Picks(23, 20));
    EXPECT_EQ(mesh.GridCol(6), 7);  // 23 -> 20 skips column 6
    for (int32_t r = 0; r < 10; ++r) {
        for (int32_t c = 0; c < 20; ++c) {
            const GridVertex& v = mesh.Vertex(r, c);
            const int32_t row = mesh.GridRow(r), col = mesh.GridCol(c);
            EXPECT_EQ(v.y, 1000.0f * row + col) << r << "," << c;
            // The whole record is the grid point's: placed by the layout, normal and all.
            EXPECT_TRUE(SameRecord(v, GridPoint(grid, row, col))) << r << "," << c;
            EXPECT_EQ(v.x, ColumnX(grid, col));
            EXPECT_EQ(v.z, RowZ(grid, row));
            EXPECT_EQ(v.s, ColumnS(grid, col));
            EXPECT_EQ(v.t, RowT(grid, row));
        }
    }
    EXPECT_EQ(mesh.cellSizeX, 50.0);
    EXPECT_EQ(mesh.cellSizeY, 50.0);
}

TEST(PrepareMesh, NothingToSampleGivesAnEmptyMesh) {
    const TerrainGrid grid = RegularGrid(10, 10, [](int, int) { return 0.1; });
    // Two negative sizes multiply to a positive count: -3 x -3 would be 9 vertices. The product
    // checked below shows that the empty mesh does not carry the sizes asked for.
    const struct { int outCols, outRows; } sizes[] = {{0, 10}, {10, -1}, {0, 0}, {-3, -3}};
    for (const auto& size : sizes) {
        const PreparedMesh mesh = MeshOf(grid, size.outCols, size.outRows, false);
        EXPECT_TRUE(mesh.Empty()) << size.outCols << " x " << size.outRows;
        EXPECT_EQ(mesh.VertexCount(), 0);
        EXPECT_EQ(mesh.outCols * mesh.outRows, 0);
        EXPECT_TRUE(mesh.land.empty());
        EXPECT_EQ(TriangleCount(mesh), 0);
    }
    // A grid without heights (memory not had, or never read) has nothing to sample either.
    const TerrainGrid without = MakeGrid(0, 0);
    EXPECT_TRUE(MeshOf(without, 10, 10).Empty());
}

TEST(PrepareMesh, OutputLargerThanTheGridRepeatsItsLastRowAndColumn) {
    const TerrainGrid grid = RegularGrid(4, 3, [](int i, int j) { return 10.0 * j + i; });
    // Both sizes are more than ten times the grid's, where the unbounded rule would step past its
    // end. The last vertex holds grid row 2 and column 3, of height 10 * 2 + 3 = 23.
    const PreparedMesh mesh = MeshOf(grid, 50, 40);
    ASSERT_EQ(mesh.VertexCount(), 2000);
    for (int32_t row : mesh.gridRows) ASSERT_LT(row, 3);
    for (int32_t col : mesh.gridCols) ASSERT_LT(col, 4);
    EXPECT_EQ(mesh.gridRows.back(), 2);
    EXPECT_EQ(mesh.gridCols.back(), 3);
    EXPECT_EQ(mesh.Vertex(39, 49).y, 23.0f);
}

TEST(PrepareMesh, CarriesTheOptionsEveryWriterShares) {
    const TerrainGrid grid = RegularGrid(11, 10, [](int i, int) { return 0.1 * i - 0.3; });
    OutputOptions options;
    options.outCols = 10;
    options.outRows = 10;
    options.exaggeration = 2.5;
    options.writeSea = true;
    options.hypsometric = false;
    const PreparedMesh plain = MeshOf(grid, options);
    EXPECT_EQ(plain.exaggeration, 2.5);
    EXPECT_TRUE(plain.land.empty()) << "every triangle is kept with the sea";
    // Without the height tint asked for, the mesh holds the tint of no grid.
    EXPECT_EQ(plain.tint.lo, 0.0);
    // This is 1 / 0.001, the scale of a range of zero: the margin of 0.001 is then all that is
    // left of the divisor.
    EXPECT_EQ(plain.tint.scale, 1000.0);
    options.writeSea = false;
    options.hypsometric = true;
    const PreparedMesh tinted = MeshOf(grid, options);
    // The mask has an entry for each of the 10 x 10 vertices, land or not; columns 0 to 2, at -0.3
    // to -0.1 km, are sea.
    EXPECT_EQ(tinted.land.size(), 100u);
    EXPECT_EQ(tinted.tint.lo, GridHeightTint(grid).lo);
    EXPECT_EQ(tinted.tint.scale, GridHeightTint(grid).scale);
    // The vertices themselves do not depend on those options.
    ASSERT_EQ(plain.vertices.size(), tinted.vertices.size());
    for (std::size_t k = 0; k < plain.vertices.size(); ++k) {
        EXPECT_TRUE(SameRecord(plain.vertices[k], tinted.vertices[k])) << k;
    }
}

// A cell is named by its bottom-right corner, so r and c start at 1. With 10 columns, r = 2 and c
// = 5 give top-left 14, top-right 15, bottom-left 24 and bottom-right 25. The first triangle is
// top-left, bottom-left, top-right; the second is top-right, bottom-left, bottom-right. Both run
// the same way round, so they face the same side.
TEST(PrepareMesh, TrianglesOfACellAndTheirOrder) {
    const struct {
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

// Corners 1 and 2 lie on the diagonal that the two triangles share, so land at either keeps both.
// Corner 0 belongs to the first triangle alone and corner 3 to the second.
TEST(PrepareMesh, LandMaskKeepsTrianglesWithALandCorner) {
    // A 2 x 2 output: one cell, corners top-left 0, top-right 1, bottom-left 2, bottom-right 3.
    const struct {
        const char* land;  // which corners are land
        bool first, second;
    } cases[] = {
        {"", false, false}, {"0", true, false}, {"3", false, true},
        {"1", true, true},  {"2", true, true},  {"0123", true, true},
    };
    for (const auto& c : cases) {
        const std::string land = c.land;
        const TerrainGrid grid = RegularGrid(2, 2, [&](int i, int j) {
            return land.find(static_cast<char>('0' + j * 2 + i)) != std::string::npos ? 0.0
                                                                                      : kNoHeightKm;
        });
        const PreparedMesh mesh = MeshOf(grid, 2, 2, false);
        ASSERT_EQ(mesh.land.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(mesh.land[k], land.find(static_cast<char>('0' + k)) != std::string::npos)
                << c.land << " corner " << k;
        }
        std::vector<bool> kept;
        // The order matters: kept[0] is the first triangle and kept[1] the second.
        for (bool second : {false, true})
            kept.push_back(Keeps(mesh, CellTriangle(2, 1, 1, second)));
        EXPECT_EQ(kept[0], c.first) << c.land;
        EXPECT_EQ(kept[1], c.second) << c.land;
        std::vector<Triangle> visited;
        ForEachTriangle(mesh, [&](const Triangle& t) { visited.push_back(t); });
        EXPECT_EQ(visited.size(), static_cast<std::size_t>(c.first + c.second)) << c.land;
        EXPECT_EQ(TriangleCount(mesh), c.first + c.second) << c.land;
        // With the sea every triangle stays.
        EXPECT_EQ(TriangleCount(MeshOf(grid, 2, 2, true)), 2);
    }
}

TEST(PrepareMesh, LandMaskSamplesLikeTheVertices) {
    // Land only in column 10 of 11, which 10 output columns never pick: no land at all. Land
    // only in row 7 of 23, which output row 6 picks: that row's vertices alone.
    const TerrainGrid skipped =
        RegularGrid(11, 23, [](int i, int) { return i == 10 ? 0.1 : kNoHeightKm; });
    const PreparedMesh none = MeshOf(skipped, 10, 20, false);
    EXPECT_EQ(TriangleCount(none), 0);
    const TerrainGrid picked =
        RegularGrid(11, 23, [](int, int j) { return j == 7 ? 0.1 : kNoHeightKm; });
    // A mask looked up by output index instead of picked index would test grid row 6 for output
    // row 6 and find sea.
    const PreparedMesh some = MeshOf(picked, 10, 20, false);
    ASSERT_EQ(some.land.size(), 200u);
    for (int k = 0; k < 200; ++k) EXPECT_EQ(some.land[k], k / 10 == 6 ? 1 : 0) << k;
}

// Heights are in kilometres, so the limit is -0.0008, and that value itself still counts as land.
// A mesh of one vertex has no cell and yet has a mask entry, as the mask is kept per vertex.
TEST(PrepareMesh, LandIsNotBelowMinusEightTenthsOfAMetre) {
    const struct {
        float y;
        bool land;
    } cases[] = {{-0.0008f, true}, {-0.0009f, false}, {kNoHeightKm, false}, {0.0f, true}};
    for (const auto& c : cases) {
        GridVertex v{};
        v.y = c.y;
        EXPECT_EQ(IsLand(v), c.land) << c.y;
        // The mask of a prepared mesh follows the same threshold.
        const TerrainGrid grid = RegularGrid(1, 1, [&](int, int) { return c.y; });
        EXPECT_EQ(MeshOf(grid, 1, 1, false).land, std::vector<unsigned char>{c.land}) << c.y;
    }
}

TEST(PrepareMesh, RowsWithoutDataAreSeaInPlace) {
    // A mesh-file row without a data line: at the sea marker, where the layout puts it, facing
    // up, so that the land mask drops what only it would hold.
    TerrainGrid grid = RegularGrid(3, 4, [](int, int j) { return j == 1 ? kNoHeightKm : 0.2; });
    grid.rowWithoutData = {false, true, false, false};
    const PreparedMesh mesh = MeshOf(grid, 3, 4, false);
    for (int32_t c = 0; c < 3; ++c) {
        const GridVertex& v = mesh.Vertex(1, c);
        EXPECT_EQ(v.y, kNoHeightKm);
        EXPECT_EQ(v.x, ColumnX(grid, c));
        EXPECT_EQ(v.z, RowZ(grid, 1));
        EXPECT_EQ(v.t, RowT(grid, 1));
        EXPECT_EQ(v.nx, 0.0f);
        EXPECT_EQ(v.ny, 1.0f);
        EXPECT_EQ(v.nz, 0.0f);
        EXPECT_EQ(mesh.land[3 + c], 0) << c;
    }
}

// Which vertices have no data follows the grid point each one is, in the uniform mesh (sampled
// or not) and in a simplified one (its kept points, in their order); rows of a mesh file
// without data count. A grid without such points gives no bits at all.
TEST(PrepareMesh, VerticesWithoutDataAreTheirGridPoints) {
    // Land but for a few patches at the sea marker: the sea, and points without data.
    const auto marker = [](int i, int j) { return (i < 9 && j > 13) || (i > 14 && j < 4); };
    TerrainGrid grid =
        RegularGrid(23, 17, [&](int i, int j) { return marker(i, j) ? kNoHeightKm : 0.2; });
    grid.noData.Reserve(grid.PointCount());
    for (int32_t j = 0; j < grid.rows; ++j)
        for (int32_t i = 0; i < grid.cols; ++i)
            if (marker(i, j) && i < 9) grid.noData.Add(static_cast<std::size_t>(j) * 23 + i);
    grid.rowWithoutData.assign(17, false);
    grid.rowWithoutData[7] = true;
    for (int32_t i = 0; i < grid.cols; ++i) grid.Row(7)[i] = kNoHeightKm;
    for (const auto& [cols, rows] : {std::pair{23, 17}, std::pair{20, 10}, std::pair{30, 25}}) {
        SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
        const PreparedMesh mesh = MeshOf(grid, cols, rows);
        int without = 0;
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < cols; ++c) {
                const std::size_t k = static_cast<std::size_t>(r) * cols + c;
                const bool expected = grid.WithoutData(mesh.GridRow(r), mesh.GridCol(c));
                EXPECT_EQ(mesh.WithoutData(k), expected) << r << "," << c;
                without += expected ? 1 : 0;
                // Never a vertex with a height; the sea's markers stay the sea.
                EXPECT_TRUE(!expected || !IsLand(mesh.vertices[k])) << r << "," << c;
            }
        }
        EXPECT_GT(without, 0);
        OutputOptions options;
        options.outCols = cols;
        options.outRows = rows;
        options.maxErrorMetres = 0.5;
        const Result<PreparedMesh> simplified = PrepareSimplifiedMesh(grid, options);
        ASSERT_TRUE(simplified);
        for (std::size_t k = 0; k < simplified->points.size(); ++k) {
            const uint32_t point = simplified->points[k];
            const int32_t row = simplified->GridRow(static_cast<int32_t>(point) / cols);
            const int32_t col = simplified->GridCol(static_cast<int32_t>(point) % cols);
            EXPECT_EQ(simplified->WithoutData(k), grid.WithoutData(row, col)) << point;
        }
    }
    // A grid whose points all have data, or the sea, has none.
    const TerrainGrid sea =
        RegularGrid(23, 17, [&](int i, int j) { return marker(i, j) ? kNoHeightKm : 0.2; });
    EXPECT_TRUE(MeshOf(sea, 20, 10).noData.empty());
}

TEST(PrepareMesh, HeightTintSpansTheWholeGrid) {
    // The highest point lies in a column the output skips; it still sets the range.
    const TerrainGrid grid = RegularGrid(11, 10, [](int i, int j) {
        // The cast gives both returns the type double, which a lambda with a deduced return type
        // needs.
        if (i == 0 && j == 0) return static_cast<double>(kNoHeightKm);
        return i == 10 && j == 3 ? 0.5 : 0.1;
    });
    const HeightTint tint = GridHeightTint(grid);
    EXPECT_DOUBLE_EQ(tint.lo, static_cast<double>(kNoHeightKm));
    // The margin of 0.001 keeps the highest point just below 1 on the scale, and keeps the divisor
    // above zero when a grid is flat.
    EXPECT_DOUBLE_EQ(tint.scale, 1.0 / (static_cast<double>(0.5f) - tint.lo + 0.001));
    EXPECT_DOUBLE_EQ(tint.At(kNoHeightKm), 0.0);
    EXPECT_LT(tint.At(0.5f), 1.0);
    OutputOptions options;
    options.outCols = 10;
    options.outRows = 10;
    options.hypsometric = true;
    const PreparedMesh mesh = MeshOf(grid, options);
    // No vertex holds the height 0.5, so a tint worked out from the vertices would span a smaller
    // range and fail the checks below.
    for (int32_t col : mesh.gridCols) ASSERT_NE(col, 10);
    EXPECT_EQ(mesh.tint.lo, tint.lo);
    EXPECT_EQ(mesh.tint.scale, tint.scale);
}

TEST(PreparedMesh, HeightsAreExaggeratedWithinTheFloatRange) {
    const double largest = std::numeric_limits<float>::max();
    // 3e38 x 10 passes the largest float, about 3.4e38, and is held there with its sign, while
    // 1e30 x 10 fits and stays the product in double. Infinity is held at the same limit, and NaN
    // becomes 0.
    const struct {
        float y;
        double factor;
        double height;
    } cases[] = {
        {0.5f, 2.0, 1.0},
        {3e38f, 10.0, largest},
        {-3e38f, 10.0, -largest},
        {3e38f, 1.0, static_cast<double>(3e38f)},
        {1e30f, 10.0, static_cast<double>(1e30f) * 10.0},
        {std::numeric_limits<float>::infinity(), 1.0, largest},
        {std::numeric_limits<float>::quiet_NaN(), 1.0, 0.0},
        {0.25f, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        PreparedMesh mesh;
        mesh.exaggeration = c.factor;
        GridVertex v{};
        v.x = 1.25f;
        v.y = c.y;
        v.z = -0.5f;
        v.nx = 0.6f;
        v.nz = -0.8f;
        EXPECT_EQ(mesh.HeightKm(v), c.height) << c.y << " x " << c.factor;
        // The model frame keeps x and reverses z, for points and normals alike.
        const std::array<double, 3> p = mesh.ModelPoint(v);
        EXPECT_EQ(p[0], 1.25);
        EXPECT_EQ(p[1], c.height);
        EXPECT_EQ(p[2], 0.5);
        // ModelNormal is static and takes no mesh, so the exaggeration cannot tilt the normals.
        const std::array<double, 3> n = PreparedMesh::ModelNormal(v);
        EXPECT_EQ(n[0], static_cast<double>(0.6f));
        EXPECT_EQ(n[2], static_cast<double>(0.8f));
    }
    EXPECT_EQ(ClampToFloatRange(-std::numeric_limits<double>::infinity()), -largest);
    EXPECT_EQ(ClampToFloatRange(FLT_MAX), largest);
    // The clamp bounds large values and nothing else: this one is too small for a float but comes
    // back as it is.
    EXPECT_EQ(ClampToFloatRange(-1e-300), -1e-300);
}

// The cases fit the direction (-sin az cos alt, -sin alt, cos az cos alt), with the azimuth in
// degrees clockwise from north. Azimuth 270 and altitude 60 give x = 0.5, y = -0.866 and z = 0.
TEST(PreparedMesh, LightTravelsAwayFromWhereItComesFrom) {
    const struct {
        int azimuth, altitude;
        double x, y, z;
    } cases[] = {
        {0, 0, 0, 0, 1},    // from the north, level: travels south (+z)
        {90, 0, -1, 0, 0},  // from the east: travels west
        {180, 30, 0, -0.5, -std::sqrt(0.75)},
        {270, 60, 0.5, -std::sqrt(0.75), 0},
        {123, 90, 0, -1, 0},  // overhead: straight down whatever the azimuth
    };
    for (const auto& c : cases) {
        const std::array<double, 3> d = LightDirection(c.azimuth, c.altitude);
        EXPECT_NEAR(d[0], c.x, 1e-12) << c.azimuth << "/" << c.altitude;
        EXPECT_NEAR(d[1], c.y, 1e-12) << c.azimuth << "/" << c.altitude;
        EXPECT_NEAR(d[2], c.z, 1e-12) << c.azimuth << "/" << c.altitude;
    }
}

TEST(PrepareMesh, EveryRecordIsItsGridPointWhateverThePartsAndThreads) {
    // Hundreds of rows prepared in parts on every core from tables of the columns' places:
    // each record must still be exactly its grid point's (normal and all, to the bit), with
    // rows without data, sea, flat ground (normals of signed zeros) and zero-length cells, and
    // at sizes that skip and that repeat rows and columns.
    TerrainGrid grid = RegularGrid(700, 450, [](int i, int j) {
        if ((i + 2 * j) % 97 < 9) return static_cast<double>(kNoHeightKm);
        if (j > 300 && i < 200) return 0.25;  // flat
        return 0.001 * ((i * 13 + j * 7) % 300) + 0.0001 * i;
    });
    grid.rowWithoutData.assign(450, false);
    for (int j : {0, 77, 78, 449}) grid.rowWithoutData[j] = true;
    for (auto size : std::vector<std::pair<int, int>>{{700, 450}, {333, 777}, {1400, 200}}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        const PreparedMesh mesh = MeshOf(grid, size.first, size.second, false);
        ASSERT_EQ(mesh.VertexCount(), int64_t{size.first} * size.second);
        ASSERT_EQ(mesh.land.size(), mesh.vertices.size());
        for (int32_t r = 0; r < size.second; ++r) {
            for (int32_t c = 0; c < size.first; ++c) {
                const GridVertex& v = mesh.Vertex(r, c);
                ASSERT_TRUE(SameRecord(v, GridPoint(grid, mesh.GridRow(r), mesh.GridCol(c))))
                    << r << "," << c;
                ASSERT_EQ(mesh.land[static_cast<std::size_t>(r) * size.first + c], IsLand(v));
            }
        }
    }
}

TEST(PreparedMesh, VertexRangeIsThatOfOnePassWhateverTheParts) {
    // Worked out in parts and taken in order, the range must be a single pass's to the bit:
    // the first of equal values kept (a signed zero tells which), and with a value that is
    // not finite, the pass's range as it is.
    auto onePass = [](const std::vector<GridVertex>& records) {
        VertexRange range;
        range.lowX = range.highX = records[0].x;
        range.lowY = range.highY = records[0].y;
        range.lowZ = range.highZ = records[0].z;
        range.finite = true;
        for (const GridVertex& v : records) {
            range.finite =
                range.finite && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
            if (v.x < range.lowX) range.lowX = v.x;
            if (v.x > range.highX) range.highX = v.x;
            if (v.y < range.lowY) range.lowY = v.y;
            if (v.y > range.highY) range.highY = v.y;
            if (v.z < range.lowZ) range.lowZ = v.z;
            if (v.z > range.highZ) range.highZ = v.z;
        }
        return range;
    };
    auto same = [](const VertexRange& a, const VertexRange& b) {
        return a.finite == b.finite && std::memcmp(&a.lowX, &b.lowX, 4) == 0 &&
               std::memcmp(&a.highX, &b.highX, 4) == 0 && std::memcmp(&a.lowY, &b.lowY, 4) == 0 &&
               std::memcmp(&a.highY, &b.highY, 4) == 0 && std::memcmp(&a.lowZ, &b.lowZ, 4) == 0 &&
               std::memcmp(&a.highZ, &b.highZ, 4) == 0;
    };
    // Zeros of both signs and a few values only, so that the extremes recur in every part.
    std::vector<GridVertex> records(300001);
    const float values[] = {0.0f, -0.0f, 1.5f, -2.0f, 0.0f};
    for (std::size_t k = 0; k < records.size(); ++k) {
        GridVertex& v = records[k];
        v.x = values[k * 7 % 5];
        v.y = values[k * 3 % 5] * (k % 2 == 0 ? 1.0f : 0.0f);
        v.z = -values[k % 5];
    }
    records[0].y = -0.0f;  // the first lowest height is a negative zero
    EXPECT_TRUE(same(VertexRange::Of(records), onePass(records)));
    EXPECT_EQ(std::signbit(VertexRange::Of(records).lowY), std::signbit(onePass(records).lowY));
    for (const float odd : {std::nanf(""), INFINITY}) {
        for (std::size_t at : {std::size_t{5}, std::size_t{200000}}) {
            std::vector<GridVertex> spoilt = records;
            spoilt[at].y = odd;
            spoilt[at + 1].x = -3.0f;
            const VertexRange range = VertexRange::Of(spoilt);
            EXPECT_FALSE(range.finite) << at;
            EXPECT_TRUE(same(range, onePass(spoilt))) << odd << " at " << at;
        }
    }
}
