#include "VertexLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "OutputSampling.h"
#include "VrmlTestGrid.h"

namespace {

using Size = std::pair<int, int>;  // output columns, rows

// The mesh of grid at cols x rows, prepared with the height tint, as every list may need it.
PreparedMesh ListMesh(const TerrainGrid& grid, int cols, int rows, double exaggeration = 1.0) {
    OutputOptions options;
    options.outCols = cols;
    options.outRows = rows;
    options.exaggeration = exaggeration;
    options.hypsometric = true;
    return MeshOf(grid, options);
}

// The (column, row) of the grid point each line of a point list places, read back from x and
// the written z through the layout of RegularGrid: x falls by 0.05 km a column from
// halfWidth, the written z by 0.05 km a row from the first row's.
std::vector<std::pair<int, int>> PickedVertices(const std::string& pointList,
                                                const TerrainGrid& grid) {
    std::vector<std::pair<int, int>> picked;
    for (const std::string& line : Lines(pointList)) {
        double x = 0, y = 0, z = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf", &x, &y, &z), 3) << line;
        const double firstZ = -((1 - grid.rows) * 0.05 + grid.halfDepth);
        picked.emplace_back(static_cast<int>(std::lround((grid.halfWidth - x) / 0.05)),
                            static_cast<int>(std::lround((firstZ - z) / 0.05)));
    }
    return picked;
}

}  // namespace

TEST(VertexLists, PointElementScalesHeightAndReversesZ) {
    const PreparedMesh mesh = HandMesh(
        1, 1,
        [](GridVertex& v, int, int) {
            v.x = 1.25f;
            v.y = 0.5f;
            v.z = -0.5f;
        },
        2.0);
    EXPECT_EQ(Captured([&](OutputBuffer& out) { WritePointList(out, mesh); }),
              "\t\t 1.250000  1.000000  0.500000\n");
}

// Heights near the float limit, exaggerated past it, are written as the largest float.
TEST(VertexLists, ExaggeratedHeightsStayWithinFloatRange) {
    const double largest = std::numeric_limits<float>::max();
    const struct {
        float y;
        double factor;
        double written;
    } cases[] = {
        {3e38f, 10.0, largest},
        {-3e38f, 10.0, -largest},
        {3e38f, 1.0, static_cast<double>(3e38f)},
        {1e30f, 10.0, static_cast<double>(1e30f) * 10.0},
    };
    for (const auto& c : cases) {
        const PreparedMesh mesh = HandMesh(
            1, 1, [&](GridVertex& v, int, int) { v.y = c.y; }, c.factor);
        char expected[512];
        std::snprintf(expected, sizeof expected, "\t\t%9f %9f %9f\n", 0.0, c.written, -0.0);
        EXPECT_EQ(Captured([&](OutputBuffer& out) { WritePointList(out, mesh); }), expected)
            << c.y << " x " << c.factor;
    }
}

TEST(VertexLists, NormalKeepsSignOfReversedZero) {
    const PreparedMesh mesh = HandMesh(1, 1, [](GridVertex&, int, int) {});
    EXPECT_EQ(Captured([&](OutputBuffer& out) { WriteNormalList(out, mesh); }),
              "\t\t0.000000 1.000000 -0.000000\n");
}

TEST(VertexLists, NormalReversesZComponent) {
    const PreparedMesh mesh = HandMesh(1, 1, [](GridVertex& v, int, int) {
        v.nx = 0.6f;
        v.ny = 0.0f;
        v.nz = -0.8f;
    });
    EXPECT_EQ(Captured([&](OutputBuffer& out) { WriteNormalList(out, mesh); }),
              "\t\t0.600000 0.000000 0.800000\n");
}

TEST(VertexLists, TextureCoordinatesAreSThenT) {
    const PreparedMesh mesh = MeshOf(RegularGrid(3, 2, [](int, int) { return 0.1; }), 3, 2);
    EXPECT_EQ(Captured([&](OutputBuffer& out) { WriteTextureCoordinateList(out, mesh, false); }),
              "\t\t0.000000 1.000000,\n"
              "\t\t0.500000 1.000000,\n"
              "\t\t1.000000 1.000000,\n"
              "\t\t0.000000 0.000000,\n"
              "\t\t0.500000 0.000000,\n"
              "\t\t1.000000 0.000000\n");
}

TEST(VertexLists, SeparatorsCommaAfterAllButLast) {
    const TerrainGrid grid = RegularGrid(10, 10, [](int i, int j) { return 0.01 * i + 0.1 * j; });
    const struct {
        const char* name;
        void (*write)(OutputBuffer&, const PreparedMesh&);
    } lists[] = {
        {"points", [](OutputBuffer& out, const PreparedMesh& m) { WritePointList(out, m); }},
        {"texture", [](OutputBuffer& out,
                       const PreparedMesh& m) { WriteTextureCoordinateList(out, m, false); }},
        {"hypsometric", [](OutputBuffer& out,
                           const PreparedMesh& m) { WriteTextureCoordinateList(out, m, true); }},
        {"normals", [](OutputBuffer& out, const PreparedMesh& m) { WriteNormalList(out, m); }},
    };
    for (const auto& list : lists) {
        for (const Size& size : std::vector<Size>{{1, 1}, {2, 3}, {10, 10}, {7, 1}}) {
            const int cols = size.first;
            const int rows = size.second;
            const PreparedMesh mesh = ListMesh(grid, cols, rows);
            std::string text = Captured([&](OutputBuffer& out) { list.write(out, mesh); });
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.back(), '\n');
            std::vector<std::string> lines = Lines(text);
            ASSERT_EQ(static_cast<int>(lines.size()), cols * rows) << list.name;
            for (std::size_t k = 0; k < lines.size(); ++k) {
                EXPECT_EQ(lines[k].compare(0, 2, "\t\t"), 0) << list.name;
                EXPECT_EQ(lines[k].find('\t', 2), std::string::npos) << list.name;
                const bool comma = !lines[k].empty() && lines[k].back() == ',';
                EXPECT_EQ(comma, k + 1 < lines.size()) << list.name << " line " << k;
            }
        }
    }
}

TEST(VertexLists, NonPositiveSizesWriteNothing) {
    const TerrainGrid grid = RegularGrid(10, 10, [](int, int) { return 0.0; });
    for (const Size& size : std::vector<Size>{{0, 10}, {10, 0}, {-1, 5}, {5, -3}, {0, 0}}) {
        const PreparedMesh mesh = ListMesh(grid, size.first, size.second);
        EXPECT_EQ(Captured([&](OutputBuffer& out) { WritePointList(out, mesh); }), "");
        EXPECT_TRUE(SameText(Captured([&](OutputBuffer& out) { WriteNormalList(out, mesh); }), ""));
        EXPECT_EQ(Captured([&](OutputBuffer& out) { WriteTextureCoordinateList(out, mesh, true); }),
                  "");
        EXPECT_EQ(
            Captured([&](OutputBuffer& out) { WriteTextureCoordinateList(out, mesh, false); }), "");
    }
}

TEST(VertexLists, RowsAndColumnsSampledByTheSharedRule) {
    // 11 columns to 10 and 23 rows to 20: the picks that only repeated addition gives.
    const TerrainGrid grid = RegularGrid(11, 23, [](int, int) { return 0.0; });
    const PreparedMesh mesh = ListMesh(grid, 10, 20);
    std::vector<std::pair<int, int>> picked =
        PickedVertices(Captured([&](OutputBuffer& out) { WritePointList(out, mesh); }), grid);
    const int expectedRows[] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  10,
                                11, 12, 13, 15, 16, 17, 18, 19, 20, 21};
    ASSERT_EQ(picked.size(), 200u);
    for (int r = 0; r < 20; ++r) {
        for (int c = 0; c < 10; ++c) {
            EXPECT_EQ(picked[r * 10 + c], std::make_pair(c, expectedRows[r])) << r << "," << c;
        }
    }
}

TEST(VertexLists, FullSizeWritesEveryVertexInGridOrder) {
    const TerrainGrid grid = RegularGrid(12, 10, [](int, int) { return 0.0; });
    const PreparedMesh mesh = ListMesh(grid, 12, 10);
    std::vector<std::pair<int, int>> picked =
        PickedVertices(Captured([&](OutputBuffer& out) { WritePointList(out, mesh); }), grid);
    ASSERT_EQ(picked.size(), 120u);
    for (int k = 0; k < 120; ++k) EXPECT_EQ(picked[k], std::make_pair(k % 12, k / 12));
}

TEST(VertexLists, OutputLargerThanGridRepeatsItsEdge) {
    const TerrainGrid grid = RegularGrid(10, 10, [](int, int) { return 0.0; });
    const PreparedMesh mesh = ListMesh(grid, 150, 120);
    std::vector<std::pair<int, int>> picked =
        PickedVertices(Captured([&](OutputBuffer& out) { WritePointList(out, mesh); }), grid);
    ASSERT_EQ(picked.size(), 150u * 120u);
    for (const auto& [col, row] : picked) {
        ASSERT_GE(col, 0);
        ASSERT_GE(row, 0);
        ASSERT_LT(col, 10);
        ASSERT_LT(row, 10);
    }
    EXPECT_EQ(picked.back(), std::make_pair(9, 9));
}

TEST(VertexLists, HypsometricSpansWholeGrid) {
    // The extremes lie on grid rows and columns the 10 x 10 sampling skips (row 10, column
    // 10 of 11), yet they set the range.
    const TerrainGrid grid = RegularGrid(11, 11, [](int i, int j) {
        if (i == 10 && j == 10) return 1.0;
        if (i == 10 && j == 0) return -0.001;
        return 0.0;
    });
    const PreparedMesh mesh = ListMesh(grid, 10, 10);
    std::string text =
        Captured([&](OutputBuffer& out) { WriteTextureCoordinateList(out, mesh, true); });
    const double a = 1.0 / (1.0 - -0.001 + 0.001);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%8f", (0.0 - -0.001) * a);
    for (const std::string& line : Lines(text)) {
        EXPECT_EQ(line.substr(line.find(' ') + 1, 8), expected) << line;
    }
}

TEST(VertexLists, HypsometricFlatGridIsZero) {
    const PreparedMesh mesh = ListMesh(RegularGrid(10, 10, [](int, int) { return 0.25; }), 10, 10);
    std::string text =
        Captured([&](OutputBuffer& out) { WriteTextureCoordinateList(out, mesh, true); });
    std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 100u);
    // s still runs along the row; the second value is (y - lo) * 1000 = 0.
    EXPECT_EQ(lines[0], "\t\t0.000000 0.000000,");
    EXPECT_EQ(lines[99], "\t\t1.000000 0.000000");
    for (const std::string& line : lines) EXPECT_EQ(line.substr(11, 8), "0.000000") << line;
}

TEST(VertexLists, HypsometricUsesUnexaggeratedOwnHeight) {
    // Prepared with a factor of 3: the tint still takes the heights as the grid holds them.
    const PreparedMesh mesh =
        ListMesh(RegularGrid(2, 1, [](int i, int) { return i == 0 ? 0.0 : 0.999; }), 2, 1, 3.0);
    std::string text =
        Captured([&](OutputBuffer& out) { WriteTextureCoordinateList(out, mesh, true); });
    // a = 1 / (0.999 + 0.001) = 1 for heights stored as floats close to it.
    const double a = 1.0 / (static_cast<double>(0.999f) + 0.001);
    char expected[64];
    std::snprintf(expected, sizeof expected, "\t\t0.000000 0.000000,\n\t\t1.000000 %8f\n",
                  static_cast<double>(0.999f) * a);
    EXPECT_EQ(text, expected);
}

TEST(VertexLists, EmptyGridWritesNothing) {
    // A grid without heights prepares an empty mesh, as does a mesh made of nothing.
    const TerrainGrid empty;
    for (const PreparedMesh& mesh : {ListMesh(empty, 10, 10), PreparedMesh{}}) {
        EXPECT_EQ(Captured([&](OutputBuffer& out) { WritePointList(out, mesh); }), "");
        EXPECT_EQ(Captured([&](OutputBuffer& out) { WriteNormalList(out, mesh); }), "");
        EXPECT_EQ(Captured([&](OutputBuffer& out) { WriteTextureCoordinateList(out, mesh, true); }),
                  "");
    }
}

namespace {

// Random vertex records, as no grid would give them, the same for every output size.
struct RandomRecords {
    static constexpr int kCols = 37, kRows = 29;
    std::vector<GridVertex> records;  // kCols x kRows, row after row
    double lo = 0, hi = 0;            // their lowest and highest height

    RandomRecords() {
        // Random values everywhere, repeated values, and rows all zero.
        std::mt19937 random(99);
        std::uniform_real_distribution<float> any(-3.0f, 3.0f);
        std::uniform_int_distribution<int> pick(0, 5);
        // Repeated values, and values alike in all but their last bits.
        const float shared[] = {0.0f, -0.0f, 1.500001f, 1.500002f, -0.001f, -0.0010001f};
        for (int j = 0; j < kRows; ++j) {
            for (int i = 0; i < kCols; ++i) {
                GridVertex v{};
                if (j % 7 != 3) {
                    v.x = pick(random) == 0 ? shared[pick(random)] : any(random);
                    v.y = pick(random) == 0 ? shared[pick(random)] : any(random);
                    v.z = any(random);
                    v.nx = pick(random) == 0 ? 0.0f : any(random);
                    v.ny = any(random);
                    v.nz = pick(random) == 0 ? -0.0f : any(random);
                    v.s = static_cast<float>(i) / 36;
                    v.t = pick(random) == 0 ? 0.5f : any(random);
                }
                records.push_back(v);
            }
        }
        lo = hi = records[0].y;
        for (const GridVertex& v : records) {
            lo = std::min<double>(lo, v.y);
            hi = std::max<double>(hi, v.y);
        }
    }

    // A mesh of outCols x outRows of these records, picked by the shared sampling rule (so
    // that larger sizes repeat rows and columns), with a factor of 0.3 and their height tint.
    PreparedMesh Mesh(int outCols, int outRows) const {
        PreparedMesh mesh;
        mesh.outCols = outCols;
        mesh.outRows = outRows;
        SamplingCursor rowCursor(kRows, outRows);
        for (int r = 0; r < outRows; ++r) mesh.gridRows.push_back(rowCursor.Next());
        SamplingCursor colCursor(kCols, outCols);
        for (int c = 0; c < outCols; ++c) mesh.gridCols.push_back(colCursor.Next());
        std::vector<GridVertex, BlockAllocator<GridVertex>> vertices;
        for (const int32_t row : mesh.gridRows) {
            for (const int32_t col : mesh.gridCols) vertices.push_back(records[row * kCols + col]);
        }
        mesh.vertices = std::move(vertices);
        mesh.exaggeration = 0.3;
        mesh.tint.lo = lo;
        mesh.tint.scale = 1.0 / (hi - lo + 0.001);
        return mesh;
    }
};

// A list written independently with snprintf: one element per vertex, in the mesh's order.
std::string OracleList(const PreparedMesh& mesh, const char* format,
                       const std::function<std::vector<double>(const GridVertex&)>& values) {
    std::string text;
    for (std::size_t k = 0; k < mesh.vertices.size(); ++k) {
        std::vector<double> d = values(mesh.vertices[k]);
        d.resize(3, 0.0);
        char element[256];
        std::snprintf(element, sizeof element, format, d[0], d[1], d[2]);
        text += element;
        text += k + 1 == mesh.vertices.size() ? "\n" : ",\n";
    }
    return text;
}

}  // namespace

TEST(VertexLists, MatchPrintfOnIrregularMeshes) {
    // Whatever the lists remember between elements must never leak a stale text into the
    // output. 400 x 300 and 5000 x 30 run through several output buffers.
    const RandomRecords random;
    const double a = 1.0 / (random.hi - random.lo + 0.001);
    for (auto size : std::vector<Size>{
             {37, 29}, {20, 13}, {10, 10}, {5000, 3}, {1, 1}, {400, 300}, {5000, 30}}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        const PreparedMesh mesh = random.Mesh(size.first, size.second);
        EXPECT_TRUE(
            SameText(Captured([&](OutputBuffer& out) { WritePointList(out, mesh); }),
                     OracleList(mesh, "\t\t%9f %9f %9f", [](const GridVertex& v) {
                         return std::vector<double>{v.x, v.y * 0.3, -static_cast<double>(v.z)};
                     })));
        EXPECT_TRUE(SameText(Captured([&](OutputBuffer& out) { WriteNormalList(out, mesh); }),
                             OracleList(mesh, "\t\t%5f %5f %5f", [](const GridVertex& v) {
                                 return std::vector<double>{v.nx, v.ny, -static_cast<double>(v.nz)};
                             })));
        EXPECT_TRUE(SameText(
            Captured([&](OutputBuffer& out) { WriteTextureCoordinateList(out, mesh, false); }),
            OracleList(mesh, "\t\t%8f %8f", [](const GridVertex& v) {
                return std::vector<double>{v.s, v.t};
            })));
        EXPECT_TRUE(SameText(
            Captured([&](OutputBuffer& out) { WriteTextureCoordinateList(out, mesh, true); }),
            OracleList(mesh, "\t\t%8f %8f", [&](const GridVertex& v) {
                return std::vector<double>{v.s, (v.y - random.lo) * a};
            })));
    }
}

TEST(VertexLists, SameListsOnAnyNumberOfThreads) {
    // Dozens of pieces of rows on several threads, each thread with caches of its own: every
    // piece starts on the right row, the last element alone goes without a comma, and no
    // thread's remembered text leaks into another's rows.
    const RandomRecords random;
    const double a = 1.0 / (random.hi - random.lo + 0.001);
    for (auto size : std::vector<Size>{{5000, 30}, {700, 400}}) {
        const PreparedMesh mesh = random.Mesh(size.first, size.second);
        const std::string points = OracleList(mesh, "\t\t%9f %9f %9f", [](const GridVertex& v) {
            return std::vector<double>{v.x, v.y * 0.3, -static_cast<double>(v.z)};
        });
        const std::string normals = OracleList(mesh, "\t\t%5f %5f %5f", [](const GridVertex& v) {
            return std::vector<double>{v.nx, v.ny, -static_cast<double>(v.nz)};
        });
        const std::string tints = OracleList(mesh, "\t\t%8f %8f", [&](const GridVertex& v) {
            return std::vector<double>{v.s, (v.y - random.lo) * a};
        });
        for (int workers : {1, 2, 3, 5}) {
            SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second) + " on " +
                         std::to_string(workers) + " threads");
            auto on = [workers](const std::function<void(OutputBuffer&)>& write) {
                return Captured([&](OutputBuffer& out) {
                    out.UseWorkers(workers);
                    write(out);
                });
            };
            EXPECT_TRUE(
                SameText(on([&](OutputBuffer& out) { WritePointList(out, mesh); }), points));
            EXPECT_TRUE(
                SameText(on([&](OutputBuffer& out) { WriteNormalList(out, mesh); }), normals));
            EXPECT_TRUE(SameText(
                on([&](OutputBuffer& out) { WriteTextureCoordinateList(out, mesh, true); }),
                tints));
        }
    }
}
