// The solid must be one a slicer accepts as it is: closed, every facet facing outward with
// its own normal, nothing flat, at the asked print size and base. Each case encodes the mesh of
// a small grid and checks the facets themselves; real readers check the sample in ReadersTest.
#include "StlWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ReadLittleEndian.h"
#include "TerrainGrid.h"
#include "VrmlTestGrid.h"

namespace {

// The number of points on a listed mesh's outline, counted without memory of its own: the
// points rise, so the north row is a prefix of them and the south row a suffix, and each row
// between has its two ends looked up: a few thousand searches.
int64_t ListedOutlineCount(const PreparedMesh& mesh) {
    const std::vector<uint32_t>& points = mesh.points;
    const uint32_t cols = static_cast<uint32_t>(mesh.outCols);
    const uint32_t rows = static_cast<uint32_t>(mesh.outRows);
    const auto begin = points.begin(), end = points.end();
    const auto southRow = std::lower_bound(begin, end, (rows - 1) * cols);
    int64_t count = (std::lower_bound(begin, southRow, cols) - begin) + (end - southRow);
    for (uint32_t r = 1; r + 1 < rows; ++r) {
        const uint32_t west = r * cols, east = west + cols - 1;
        count += std::binary_search(begin, southRow, west);
        if (east != west) count += std::binary_search(begin, southRow, east);
    }
    return count;
}

// Whether a listed mesh keeps its four corners, without which its outline is not the area's.
bool KeepsCorners(const PreparedMesh& mesh) {
    const uint32_t cols = static_cast<uint32_t>(mesh.outCols);
    const uint32_t last = static_cast<uint32_t>(mesh.outRows) * cols - 1;
    for (const uint32_t corner : {uint32_t{0}, cols - 1, last + 1 - cols, last}) {
        if (!std::binary_search(mesh.points.begin(), mesh.points.end(), corner)) return false;
    }
    return true;
}

// The facets WriteStlDocument writes for mesh, counted apart from the solid's layout:
// 2 (C-1)(R-1) + 3 (2 (C-1) + 2 ); for a listed mesh of T triangles and B outline points,
// T + 3 B - 2; 0 for fewer than two output rows or columns, or a listed mesh without its
// corners.
int64_t StlFacetCount(const PreparedMesh& mesh) {
    if (mesh.outCols < 2 || mesh.outRows < 2) return 0;
    if (mesh.listed) {
        if (!KeepsCorners(mesh)) return 0;
        const int64_t edges = ListedOutlineCount(mesh);
        return static_cast<int64_t>(mesh.triangles.size() / 3) + 2 * edges + (edges - 2);
    }
    const int64_t outline =
        2 * static_cast<int64_t>(mesh.outCols - 1) + 2 * static_cast<int64_t>(mesh.outRows - 1);
    return 2 * static_cast<int64_t>(mesh.outCols - 1) * (mesh.outRows - 1) + 3 * outline;
}

using Corner = std::array<float, 3>;

struct Facet {
    Corner normal;
    Corner corners[3];
};

struct Solid {
    std::string header;
    uint32_t count = 0;
    std::vector<Facet> facets;
};

// Reads the binary STL; the size must be exactly the header, the count and count facets.
Solid Parse(const std::string& bytes) {
    Solid solid;
    EXPECT_GE(bytes.size(), 84u);
    if (bytes.size() < 84) return solid;
    solid.header = bytes.substr(0, 80);
    solid.count = U32(bytes, 80);
    EXPECT_EQ(bytes.size(), 84 + 50 * std::size_t{solid.count});
    for (std::size_t at = 84; at + 50 <= bytes.size(); at += 50) {
        Facet f;
        for (int k = 0; k < 3; ++k) f.normal[k] = F32(bytes, at + 4 * k);
        for (int v = 0; v < 3; ++v) {
            for (int k = 0; k < 3; ++k) f.corners[v][k] = F32(bytes, at + 12 + 12 * v + 4 * k);
        }
        EXPECT_EQ(bytes[at + 48], 0);
        EXPECT_EQ(bytes[at + 49], 0);
        solid.facets.push_back(f);
    }
    return solid;
}

std::array<double, 3> Cross(const Corner& a, const Corner& b, const Corner& c) {
    const double u[3] = {double{b[0]} - a[0], double{b[1]} - a[1], double{b[2]} - a[2]};
    const double v[3] = {double{c[0]} - a[0], double{c[1]} - a[1], double{c[2]} - a[2]};
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// Closed and consistently oriented: every directed edge once, and its reverse once. Every
// facet has area and a stored unit normal along its corners' own; the volume is positive.
void ExpectWatertight(const Solid& solid) {
    std::map<std::pair<Corner, Corner>, int> edges;
    double volume = 0;
    for (const Facet& f : solid.facets) {
        const std::array<double, 3> n = Cross(f.corners[0], f.corners[1], f.corners[2]);
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        ASSERT_GT(length, 0.0) << "a flat facet";
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(f.normal[k], n[k] / length, 1e-5);
        for (int v = 0; v < 3; ++v) ++edges[{f.corners[v], f.corners[(v + 1) % 3]}];
        const Corner& a = f.corners[0];
        const Corner& b = f.corners[1];
        const Corner& c = f.corners[2];
        volume += (double{a[0]} * (double{b[1]} * c[2] - double{b[2]} * c[1]) -
                   double{a[1]} * (double{b[0]} * c[2] - double{b[2]} * c[0]) +
                   double{a[2]} * (double{b[0]} * c[1] - double{b[1]} * c[0])) /
                  6;
    }
    for (const auto& [edge, count] : edges) {
        ASSERT_EQ(count, 1) << "an edge run twice the same way";
        const auto reverse = edges.find({edge.second, edge.first});
        ASSERT_NE(reverse, edges.end()) << "an open edge";
    }
    EXPECT_GT(volume, 0.0);
}

// The bytes of mesh's solid; empty, and the writer's refusal expected, unless written.
std::string Encode(const PreparedMesh& mesh, const PrintOptions& print, bool written = true) {
    std::string bytes;
    OutputBuffer out(bytes);
    const Fault fault = WriteStlDocument(out, mesh, print);
    EXPECT_EQ(fault.Failed(), !written) << fault.text;
    if (fault) {
        EXPECT_EQ(fault.kind, FaultKind::NoExtent);
        EXPECT_EQ(MeasureStlSolid(mesh, print).Failure().kind, FaultKind::NoExtent);
    }
    EXPECT_TRUE(out.Flush());
    if (!written) {
        EXPECT_EQ(bytes, "");
    }
    return bytes;
}

OutputOptions Sized(int cols, int rows, double exaggeration = 1.0) {
    OutputOptions options;
    options.outCols = cols;
    options.outRows = rows;
    options.exaggeration = exaggeration;
    return options;
}

// The solid of grid's mesh at options' size and factor.
Solid Write(const TerrainGrid& grid, const OutputOptions& options, const PrintOptions& print) {
    const PreparedMesh mesh = MeshOf(grid, options);
    const Solid solid = Parse(Encode(mesh, print));
    EXPECT_EQ(solid.count, StlFacetCount(mesh));
    return solid;
}

}  // namespace

TEST(StlWriter, ClosedOutwardSolidForEveryShape) {
    const struct {
        const char* name;
        int gridCols, gridRows, outCols, outRows;
        double exaggeration;
        bool emptyRows;  // rows without a data line: in place, at the sea marker
    } cases[] = {
        {"square", 10, 10, 10, 10, 1.0, false},
        {"ragged sampling", 57, 43, 20, 13, 1.0, false},
        {"tenfold relief", 23, 11, 23, 11, 10.0, false},
        {"flat at factor zero", 12, 15, 12, 15, 0.0, false},
        {"smallest", 10, 2, 2, 2, 1.0, false},
        {"empty rows and sea", 30, 20, 30, 20, 1.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto without = [&](int j) {
            return c.emptyRows && (j == 0 || j == 7 || j == c.gridRows - 1);
        };
        TerrainGrid grid = RegularGrid(c.gridCols, c.gridRows, [&](int i, int j) {
            if (without(j)) return static_cast<double>(kNoHeightKm);
            return (i * 7 + j * 3) % 5 == 0 ? -0.001 : 0.01 * ((i * 13 + j * 5) % 11);
        });
        if (c.emptyRows) {
            for (int j = 0; j < c.gridRows; ++j) grid.rowWithoutData.push_back(without(j));
        }
        const Solid solid =
            Write(grid, Sized(c.outCols, c.outRows, c.exaggeration), PrintOptions{});
        const uint32_t cells = (c.outCols - 1) * (c.outRows - 1);
        const uint32_t outline = 2 * (c.outCols - 1) + 2 * (c.outRows - 1);
        EXPECT_EQ(solid.count, 2 * cells + 3 * outline);
        EXPECT_EQ(solid.header.rfind("tarnquil ", 0), 0u) << solid.header;
        EXPECT_NE(solid.header.rfind("solid", 0), 0u) << "a binary header read as text";
        ExpectWatertight(solid);
    }
}

TEST(StlWriter, MillimetresTrueProportionsAndBase) {
    // 21 x 11 points 50 m apart: 1000 m by 500 m, heights 0 m in the west to 100 m in the
    // east. At 100 mm that is 0.1 mm per metre, so 10 mm of relief at factor 1.
    const TerrainGrid grid = RegularGrid(21, 11, [](int i, int) { return i * 0.005; });
    const struct {
        double printSize, base, exaggeration;
        float width, depth, top;
    } cases[] = {
        {100, 3, 1.0, 100, 50, 13},
        {200, 2, 1.0, 200, 100, 22},
        {100, 0.5, 2.5, 100, 50, 25.5},
    };
    for (const auto& c : cases) {
        const Solid solid = Write(grid, Sized(21, 11, c.exaggeration), {c.printSize, c.base});
        float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
        float westTop = -1, eastTop = -1, lowestTop = 1e9f;
        for (const Facet& f : solid.facets) {
            for (const Corner& p : f.corners) {
                for (int k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], p[k]);
                    high[k] = std::max(high[k], p[k]);
                }
                if (p[2] > 0) {
                    lowestTop = std::min(lowestTop, p[2]);
                    if (p[0] == 0) westTop = std::max(westTop, p[2]);
                    if (p[0] == c.width) eastTop = std::max(eastTop, p[2]);
                }
            }
        }
        EXPECT_FLOAT_EQ(low[0], 0);
        EXPECT_FLOAT_EQ(low[1], 0);
        EXPECT_FLOAT_EQ(low[2], 0);
        EXPECT_FLOAT_EQ(high[0], c.width);  // east-west is the longer side
        EXPECT_FLOAT_EQ(high[1], c.depth);
        EXPECT_FLOAT_EQ(high[2], c.top);
        EXPECT_FLOAT_EQ(lowestTop, c.base);
        // East is +X: the high ground of the last columns lies there.
        EXPECT_FLOAT_EQ(westTop, c.base);
        EXPECT_FLOAT_EQ(eastTop, c.top);
    }
}

TEST(StlWriter, NorthIsPlusY) {
    // Row 0 is the northern row: a hill there must stand at the largest Y.
    const TerrainGrid grid = RegularGrid(10, 20, [](int, int j) { return j == 0 ? 0.05 : 0.0; });
    const Solid solid = Write(grid, Sized(10, 20), PrintOptions{});
    float highest = 0, yOfHighest = -1, maxY = 0;
    for (const Facet& f : solid.facets) {
        for (const Corner& p : f.corners) {
            maxY = std::max(maxY, p[1]);
            if (p[2] > highest) {
                highest = p[2];
                yOfHighest = p[1];
            }
        }
    }
    EXPECT_FLOAT_EQ(maxY, 150);  // north-south is the longer side here
    EXPECT_FLOAT_EQ(yOfHighest, maxY);
}

TEST(StlWriter, NoHorizontalExtentWritesNothing) {
    // Equal corner latitudes give zero cell sizes; a spacing that is not a number spans
    // nothing either.
    for (const double cell : {0.0, std::nan("")}) {
        TerrainGrid grid = RegularGrid(10, 10, [](int, int) { return 0.1; });
        grid.cellSizeX = cell;
        grid.cellSizeY = cell;
        Encode(MeshOf(grid, Sized(10, 10)), PrintOptions{}, false);
    }
    const TerrainGrid grid = RegularGrid(10, 10, [](int, int) { return 0.1; });
    // One output row or column spans nothing, and a row or column repeated by sampling would
    // make flat facets.
    for (const OutputOptions& options :
         {Sized(10, 1), Sized(1, 10), Sized(11, 10), Sized(10, 12)}) {
        const PreparedMesh mesh = MeshOf(grid, options);
        Encode(mesh, PrintOptions{}, false);
        EXPECT_EQ(StlFacetCount(mesh),
                  options.outCols < 2 || options.outRows < 2
                      ? 0
                      : 2 * (options.outCols - 1) * (options.outRows - 1) +
                            3 * (2 * (options.outCols - 1) + 2 * (options.outRows - 1)));
    }
    // The refusal through the file, which leaves an earlier file as it was: ConversionTest.
}

TEST(StlWriter, SameInputSameBytes) {
    const TerrainGrid grid =
        RegularGrid(31, 17, [](int i, int j) { return 0.001 * ((i * j) % 37); });
    const std::string first = Encode(MeshOf(grid, Sized(25, 17, 1.5)), PrintOptions{});
    const std::string second = Encode(MeshOf(grid, Sized(25, 17, 1.5)), PrintOptions{});
    EXPECT_EQ(first.size(), 84u + 50u * (2 * 24 * 16 + 3 * (2 * 24 + 2 * 16)));
    EXPECT_TRUE(first == second);
}

TEST(StlWriter, FacetCountOfAMeshWithoutCells) {
    EXPECT_EQ(StlFacetCount(PreparedMesh{}), 0);
    EXPECT_EQ(StlFacetCount(HandMesh(2, 2, [](GridVertex&, int, int) {})), 2 + 3 * 4);
}

TEST(StlWriter, ClosedAndTheSameOnAnyNumberOfThreads) {
    // Dozens of pieces of cell rows on several threads, each making its first row of corners
    // afresh: a row lost or doubled at a piece's edge would open the solid.
    const TerrainGrid grid =
        RegularGrid(200, 150, [](int i, int j) { return 0.001 * ((i * 7 + j * 13) % 41); });
    const PreparedMesh mesh = MeshOf(grid, Sized(200, 150, 2.0));
    auto on = [&](int workers) {
        std::string bytes;
        OutputBuffer out(bytes);
        out.UseWorkers(workers);
        EXPECT_FALSE(WriteStlDocument(out, mesh, PrintOptions{}));
        EXPECT_TRUE(out.Flush());
        return bytes;
    };
    const std::string one = on(1);
    const Solid solid = Parse(one);
    EXPECT_EQ(solid.count, StlFacetCount(mesh));
    ExpectWatertight(solid);
    for (int workers : {2, 3, 5}) EXPECT_TRUE(on(workers) == one) << workers << " threads";
}

TEST(StlWriter, ShapedTilesAreTheSameOnAnyNumberOfThreads) {
    // Land with the sea left out, cut into 2 x 2 tiles: each tile's surface rows in pieces
    // begin and end inside the tile, and the rows its cut leaves to its neighbour stay there.
    const TerrainGrid grid = RegularGrid(180, 140, [](int i, int j) {
        const int di = i - 90, dj = j - 70;
        return di * di + dj * dj < 60 * 60 ? 0.001 * (5 + (i * 3 + j * 5) % 17) : -0.001;
    });
    const PreparedMesh mesh = MeshOf(grid, Sized(180, 140, 2.0));
    PrintOptions print;
    print.tileCols = print.tileRows = 2;
    const Result<SolidLayout> layout = LayOutSolid(mesh, true, {2, 2});
    ASSERT_TRUE(layout);
    const Result<SolidFrame> frame = MakeSolidFrame(mesh, layout.Value(), print);
    ASSERT_TRUE(frame);
    for (const SolidTile& tile : layout->tiles) {
        auto on = [&](int workers) {
            std::string bytes;
            OutputBuffer out(bytes);
            out.UseWorkers(workers);
            WriteStlTile(out, mesh, layout.Value(), frame.Value(), tile);
            EXPECT_TRUE(out.Flush());
            return bytes;
        };
        const std::string one = on(1);
        const Solid solid = Parse(one);
        EXPECT_EQ(solid.count, tile.Facets());
        ExpectWatertight(solid);
        for (int workers : {2, 4}) EXPECT_TRUE(on(workers) == one) << workers << " threads";
    }
}
