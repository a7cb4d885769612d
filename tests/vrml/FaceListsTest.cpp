#include "FaceLists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "OutputSampling.h"
#include "VrmlTestGrid.h"

namespace {

constexpr float kSea = kNoHeightKm;

std::string TriangleLine(int a, int b, int c) {
    char text[64];
    std::snprintf(text, sizeof text, "\t\t%d,%d,%d,-1", a, b, c);
    return text;
}

// Every triangle of an outCols x outRows output, written independently of the writer.
std::string AllTriangles(int outCols, int outRows) {
    std::string text;
    for (int r = 1; r < outRows; ++r) {
        for (int c = 1; c < outCols; ++c) {
            if (!text.empty()) text += ",\n";
            text +=
                TriangleLine((r - 1) * outCols + c - 1, r * outCols + c - 1, (r - 1) * outCols + c);
            text += ",\n";
            text += TriangleLine((r - 1) * outCols + c, r * outCols + c - 1, r * outCols + c);
        }
    }
    if (!text.empty()) text += "\n";
    return text;
}

// The triangles with a land corner, written independently, for a full-size output (where
// output vertex (r, c) is grid vertex (c, r)).
std::string LandTriangles(int outCols, int outRows, const std::function<bool(int, int)>& land) {
    std::string text;
    auto add = [&](int a, int b, int c) {
        if (!text.empty()) text += ",\n";
        text += TriangleLine(a, b, c);
    };
    for (int r = 1; r < outRows; ++r) {
        for (int c = 1; c < outCols; ++c) {
            const bool tl = land(c - 1, r - 1), tr = land(c, r - 1), bl = land(c - 1, r),
                       br = land(c, r);
            if (tl || bl || tr)
                add((r - 1) * outCols + c - 1, r * outCols + c - 1, (r - 1) * outCols + c);
            if (tr || bl || br) add((r - 1) * outCols + c, r * outCols + c - 1, r * outCols + c);
        }
    }
    return text + "\n";
}

std::string AllFaces(int outCols, int outRows) {
    return Captured([&](OutputBuffer& out) { WriteAllFaces(out, outCols, outRows); });
}

// The land faces of grid's mesh at outCols x outRows, sea left out.
std::string LandFaces(const TerrainGrid& grid, int outCols, int outRows) {
    const PreparedMesh mesh = MeshOf(grid, outCols, outRows, false);
    return Captured([&](OutputBuffer& out) { WriteLandFaces(out, mesh); });
}

}  // namespace

TEST(FaceLists, TenByTenHasAllTrianglesInOrder) {
    std::string text = AllFaces(10, 10);
    std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 162u);
    EXPECT_EQ(lines[0], "\t\t0,10,1,-1,");
    EXPECT_EQ(lines[1], "\t\t1,10,11,-1,");
    EXPECT_EQ(lines[160], "\t\t88,98,89,-1,");
    EXPECT_EQ(lines[161], "\t\t89,98,99,-1");
    EXPECT_EQ(text.substr(text.size() - 3), "-1\n");
    EXPECT_TRUE(SameText(text, AllTriangles(10, 10)));
}

TEST(FaceLists, AllFacesMatchesIndependentListForManySizes) {
    // 101 x 101 carries indices across 99 -> 100, 999 -> 1000 and 9999 -> 10000; 300 x 200
    // and 999 x 120 run through many output buffers.
    EXPECT_TRUE(SameText(AllFaces(300, 200), AllTriangles(300, 200)));
    EXPECT_TRUE(SameText(AllFaces(999, 120), AllTriangles(999, 120)));
    for (int cols : {2, 3, 10, 17, 101}) {
        for (int rows : {2, 5, 11, 101}) {
            EXPECT_TRUE(SameText(AllFaces(cols, rows), AllTriangles(cols, rows)))
                << cols << " x " << rows;
        }
    }
}

TEST(FaceLists, NoCellWritesNoTriangle) {
    const TerrainGrid grid = RegularGrid(10, 1, [](int, int) { return 0.5; });
    for (auto size : std::vector<std::pair<int, int>>{{10, 1}, {1, 10}, {0, 0}, {-3, 4}}) {
        EXPECT_EQ(AllFaces(size.first, size.second), "");
        EXPECT_EQ(LandFaces(grid, size.first, size.second), "\n");
    }
}

TEST(FaceLists, AllLandMatchesAllFaces) {
    const TerrainGrid grid = RegularGrid(150, 120, [](int i, int j) { return 0.001 * (i + j); });
    EXPECT_TRUE(SameText(LandFaces(grid, 20, 15), AllFaces(20, 15)));
    EXPECT_TRUE(SameText(LandFaces(grid, 150, 120), AllFaces(150, 120)));
}

TEST(FaceLists, AllSeaWritesOnlyLineEnd) {
    EXPECT_EQ(LandFaces(RegularGrid(12, 12, [](int, int) { return kSea; }), 10, 10), "\n");
}

TEST(FaceLists, SingleLandCornerPicksItsTriangles) {
    // A 2 x 2 output is one cell: top-left 0, top-right 1, bottom-left 2, bottom-right 3.
    const std::string first = TriangleLine(0, 2, 1);
    const std::string second = TriangleLine(1, 2, 3);
    const struct {
        int landCorner;  // output index, -1 for none
        std::string expected;
    } cases[] = {
        {0, first + "\n"},
        {3, second + "\n"},
        {1, first + ",\n" + second + "\n"},
        {2, first + ",\n" + second + "\n"},
        {-1, "\n"},
    };
    for (const auto& c : cases) {
        const TerrainGrid grid =
            RegularGrid(2, 2, [&](int i, int j) { return j * 2 + i == c.landCorner ? 0.3 : kSea; });
        EXPECT_EQ(LandFaces(grid, 2, 2), c.expected) << "land at " << c.landCorner;
    }
}

TEST(FaceLists, LandThresholdIsMinusPointEightMetres) {
    const struct {
        float height;  // km, at the top-left corner; the others are sea
        bool land;
    } cases[] = {
        {-0.0008f, true},   // -0.8 m, stored as -0.0007999999797903001
        {-0.0009f, false},  // -0.9 m
        {kSea, false},      // no height
        {0.0f, true},       // sea level
        {-0.9f, false},     // -900 m
        {1.2f, true},
    };
    for (const auto& c : cases) {
        const TerrainGrid grid =
            RegularGrid(2, 2, [&](int i, int j) { return i == 0 && j == 0 ? c.height : kSea; });
        EXPECT_EQ(LandFaces(grid, 2, 2), c.land ? TriangleLine(0, 2, 1) + "\n" : "\n") << c.height;
    }
}

TEST(FaceLists, RowWithoutDataIsSea) {
    // A mesh-file row without a data line lies at the sea marker: between sea rows it brings
    // no triangle, between land rows it takes none away.
    for (const bool landAround : {false, true}) {
        TerrainGrid grid =
            RegularGrid(2, 3, [&](int, int j) { return j != 1 && landAround ? 0.0 : kSea; });
        grid.rowWithoutData = {false, true, false};
        EXPECT_EQ(LandFaces(grid, 2, 3), landAround ? AllTriangles(2, 3) : "\n") << landAround;
    }
}

TEST(FaceLists, LandFacesFollowTheMeshMaskAlone) {
    // The writer encodes the mesh it is given: a mask that marks the sea corner of a cell as
    // land and the land corners as sea is written as it stands, not worked out again.
    PreparedMesh mesh = HandMesh(
        2, 2, [](GridVertex& v, int c, int r) { v.y = c == 1 && r == 1 ? kSea : 0.5f; }, 1.0,
        false);
    ASSERT_EQ(mesh.land, (std::vector<unsigned char>{1, 1, 1, 0}));
    EXPECT_EQ(Captured([&](OutputBuffer& out) { WriteLandFaces(out, mesh); }), AllTriangles(2, 2));
    mesh.land = {0, 0, 0, 1};
    EXPECT_EQ(Captured([&](OutputBuffer& out) { WriteLandFaces(out, mesh); }),
              TriangleLine(1, 2, 3) + "\n");
}

TEST(FaceLists, FirstWrittenTriangleHasNoLeadingComma) {
    // Land only at the last vertex: every earlier triangle is left out.
    const TerrainGrid last =
        RegularGrid(5, 5, [](int i, int j) { return i == 4 && j == 4 ? 0.2 : kSea; });
    EXPECT_EQ(LandFaces(last, 5, 5), TriangleLine(19, 23, 24) + "\n");
    // Land only at the first: one triangle, then nothing but the final line end.
    const TerrainGrid first =
        RegularGrid(5, 5, [](int i, int j) { return i == 0 && j == 0 ? 0.2 : kSea; });
    EXPECT_EQ(LandFaces(first, 5, 5), TriangleLine(0, 5, 1) + "\n");
}

TEST(FaceLists, MaskSamplesLikeTheLists) {
    // Column 10 of 11 and row 6 of 23 are never picked for 10 columns and 20 rows; land
    // there alone must not bring in a triangle.
    EXPECT_EQ(
        LandFaces(RegularGrid(11, 23, [](int i, int) { return i == 10 ? 0.1 : kSea; }), 10, 20),
        "\n");
    EXPECT_EQ(
        LandFaces(RegularGrid(11, 23, [](int, int j) { return j == 6 ? 0.1 : kSea; }), 10, 20),
        "\n");
    // Row 7 is picked (output row 6): its triangles appear.
    std::string text =
        LandFaces(RegularGrid(11, 23, [](int, int j) { return j == 7 ? 0.1 : kSea; }), 10, 20);
    EXPECT_NE(text.find(TriangleLine(50, 60, 51)), std::string::npos);
    EXPECT_NE(text.find(TriangleLine(60, 70, 61)), std::string::npos);
    EXPECT_EQ(text.find(TriangleLine(70, 80, 71)), std::string::npos);
}

TEST(FaceLists, MaskMatchesSampledHeights) {
    const TerrainGrid grid =
        RegularGrid(13, 13, [](int i, int j) { return (i * 7 + j * 3) % 5 == 0 ? 0.1 : kSea; });
    const PreparedMesh mesh = MeshOf(grid, 10, 10, false);
    ASSERT_EQ(mesh.land.size(), 100u);
    int picked[10];
    SamplingCursor cursor(13, 10);
    for (int& index : picked) index = cursor.Next();
    EXPECT_EQ(picked[9], 11);
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) {
            const bool land = (picked[c] * 7 + picked[r] * 3) % 5 == 0;
            EXPECT_EQ(mesh.land[r * 10 + c], land ? 1 : 0) << r << "," << c;
        }
    }
}

TEST(FaceLists, LandFacesOfLargeOutputsKeepTheirSeparators) {
    // Over many output buffers: land that first appears far down, stripes of sea, land only
    // in the last rows or only in the first.
    const struct {
        const char* name;
        std::function<bool(int, int)> land;
    } cases[] = {
        {"land from row 80", [](int, int r) { return r >= 80; }},
        {"stripes", [](int c, int r) { return (r / 37) % 2 == 1 && c % 5 != 0; }},
        {"last rows only", [](int, int r) { return r >= 198; }},
        {"everything", [](int, int) { return true; }},
        {"nothing", [](int, int) { return false; }},
        {"first row only", [](int, int r) { return r == 0; }},
    };
    for (const auto& c : cases) {
        const TerrainGrid grid =
            RegularGrid(300, 200, [&](int i, int j) { return c.land(i, j) ? 0.1 : kSea; });
        EXPECT_TRUE(SameText(LandFaces(grid, 300, 200), LandTriangles(300, 200, c.land))) << c.name;
    }
}

TEST(FaceLists, SameTrianglesOnAnyNumberOfThreads) {
    // Hundreds of pieces of cell rows, encoded on several threads: each piece starts its
    // corner indices afresh, and only the first triangle of all goes without ",\n", wherever
    // that lies; here in a late piece, far from a piece's start, after rows of sea.
    const int cols = 600, rows = 500;
    auto land = [](int i, int j) { return j >= 333 && (i + j) % 5 != 0; };
    const TerrainGrid grid =
        RegularGrid(cols, rows, [&](int i, int j) { return land(i, j) ? 0.2 : kSea; });
    const PreparedMesh mesh = MeshOf(grid, cols, rows, false);
    const std::string all = AllTriangles(cols, rows);
    const std::string landOnly = LandTriangles(cols, rows, land);
    for (int workers : {1, 2, 3, 5}) {
        SCOPED_TRACE(std::to_string(workers) + " threads");
        auto on = [workers](const std::function<void(OutputBuffer&)>& write) {
            return Captured([&](OutputBuffer& out) {
                out.UseWorkers(workers);
                write(out);
            });
        };
        EXPECT_TRUE(SameText(on([&](OutputBuffer& out) { WriteAllFaces(out, cols, rows); }), all));
        EXPECT_TRUE(SameText(on([&](OutputBuffer& out) { WriteLandFaces(out, mesh); }), landOnly));
    }
}
