#include "VertexLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "OutputSampling.h"
#include "VrmlTestGrid.h"

namespace {

class VertexLists : public VrmlTestGrid {};

using Size = std::pair<int, int>;  // output columns, rows

// A grid whose vertex (i, j) tells where it came from: x = i, z = -j (written as j), y = 0.
void BuildIndexGrid(int cols, int rows) {
    BuildGrid(cols, rows, [](GridVertex& v, int i, int j) {
        v.x = static_cast<float>(i);
        v.z = static_cast<float>(-j);
    });
}

// The (column, row) pairs a point list picked, read back from x and -z.
std::vector<std::pair<int, int>> PickedVertices(const std::string& pointList) {
    std::vector<std::pair<int, int>> picked;
    for (const std::string& line : Lines(pointList)) {
        double x = 0, y = 0, z = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf", &x, &y, &z), 3) << line;
        picked.emplace_back(static_cast<int>(x), static_cast<int>(z));
    }
    return picked;
}

}  // namespace

TEST_F(VertexLists, PointElementScalesHeightAndReversesZ) {
    BuildGrid(1, 1, [](GridVertex& v, int, int) {
        v.x = 1.25f;
        v.y = 0.5f;
        v.z = -0.5f;
    });
    EXPECT_EQ(Captured([](OutputBuffer& out) { WritePointList(out, 1, 1, 2.0); }),
              "\t\t 1.250000  1.000000  0.500000\n");
}

// Heights near the float limit, exaggerated past it, are written as the largest float.
TEST_F(VertexLists, ExaggeratedHeightsStayWithinFloatRange) {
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
        BuildGrid(1, 1, [&](GridVertex& v, int, int) { v.y = c.y; });
        char expected[512];
        std::snprintf(expected, sizeof expected, "\t\t%9f %9f %9f\n", 0.0, c.written, -0.0);
        EXPECT_EQ(Captured([&](OutputBuffer& out) { WritePointList(out, 1, 1, c.factor); }),
                  expected)
            << c.y << " x " << c.factor;
    }
}

TEST_F(VertexLists, NormalKeepsSignOfReversedZero) {
    BuildGrid(1, 1, [](GridVertex&, int, int) {});
    EXPECT_EQ(Captured([](OutputBuffer& out) { WriteNormalList(out, 1, 1); }),
              "\t\t0.000000 1.000000 -0.000000\n");
}

TEST_F(VertexLists, NormalReversesZComponent) {
    BuildGrid(1, 1, [](GridVertex& v, int, int) {
        v.nx = 0.6f;
        v.ny = 0.0f;
        v.nz = -0.8f;
    });
    EXPECT_EQ(Captured([](OutputBuffer& out) { WriteNormalList(out, 1, 1); }),
              "\t\t0.600000 0.000000 0.800000\n");
}

TEST_F(VertexLists, TextureCoordinatesAreSThenT) {
    BuildRegularGrid(3, 2, [](int, int) { return 0.1; });
    EXPECT_EQ(Captured([](OutputBuffer& out) { WriteTextureCoordinateList(out, 3, 2, false); }),
              "\t\t0.000000 1.000000,\n"
              "\t\t0.500000 1.000000,\n"
              "\t\t1.000000 1.000000,\n"
              "\t\t0.000000 0.000000,\n"
              "\t\t0.500000 0.000000,\n"
              "\t\t1.000000 0.000000\n");
}

TEST_F(VertexLists, SeparatorsCommaAfterAllButLast) {
    BuildRegularGrid(10, 10, [](int i, int j) { return 0.01 * i + 0.1 * j; });
    const struct {
        const char* name;
        void (*write)(OutputBuffer&, int, int);
    } lists[] = {
        {"points", [](OutputBuffer& out, int c, int r) { WritePointList(out, c, r, 1.0); }},
        {"texture",
         [](OutputBuffer& out, int c, int r) { WriteTextureCoordinateList(out, c, r, false); }},
        {"hypsometric",
         [](OutputBuffer& out, int c, int r) { WriteTextureCoordinateList(out, c, r, true); }},
        {"normals", [](OutputBuffer& out, int c, int r) { WriteNormalList(out, c, r); }},
    };
    for (const auto& list : lists) {
        for (const Size& size : std::vector<Size>{{1, 1}, {2, 3}, {10, 10}, {7, 1}}) {
            const int cols = size.first;
            const int rows = size.second;
            std::string text = Captured([&](OutputBuffer& out) { list.write(out, cols, rows); });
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

TEST_F(VertexLists, NonPositiveSizesWriteNothing) {
    BuildRegularGrid(10, 10, [](int, int) { return 0.0; });
    for (const Size& size : std::vector<Size>{{0, 10}, {10, 0}, {-1, 5}, {5, -3}, {0, 0}}) {
        const int cols = size.first;
        const int rows = size.second;
        EXPECT_EQ(Captured([&](OutputBuffer& out) { WritePointList(out, cols, rows, 1.0); }), "");
        EXPECT_TRUE(
            SameText(Captured([&](OutputBuffer& out) { WriteNormalList(out, cols, rows); }), ""));
        EXPECT_EQ(
            Captured([&](OutputBuffer& out) { WriteTextureCoordinateList(out, cols, rows, true); }),
            "");
    }
}

TEST_F(VertexLists, RowsAndColumnsSampledByTheSharedRule) {
    // 11 columns to 10 and 23 rows to 20: the picks that only repeated addition gives.
    BuildIndexGrid(11, 23);
    std::vector<std::pair<int, int>> picked =
        PickedVertices(Captured([](OutputBuffer& out) { WritePointList(out, 10, 20, 1.0); }));
    const int expectedRows[] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  10,
                                11, 12, 13, 15, 16, 17, 18, 19, 20, 21};
    ASSERT_EQ(picked.size(), 200u);
    for (int r = 0; r < 20; ++r) {
        for (int c = 0; c < 10; ++c) {
            EXPECT_EQ(picked[r * 10 + c], std::make_pair(c, expectedRows[r])) << r << "," << c;
        }
    }
}

TEST_F(VertexLists, FullSizeWritesEveryVertexInGridOrder) {
    BuildIndexGrid(12, 10);
    std::vector<std::pair<int, int>> picked =
        PickedVertices(Captured([](OutputBuffer& out) { WritePointList(out, 12, 10, 1.0); }));
    ASSERT_EQ(picked.size(), 120u);
    for (int k = 0; k < 120; ++k) EXPECT_EQ(picked[k], std::make_pair(k % 12, k / 12));
}

TEST_F(VertexLists, OutputLargerThanGridRepeatsItsEdge) {
    BuildIndexGrid(10, 10);
    std::vector<std::pair<int, int>> picked =
        PickedVertices(Captured([](OutputBuffer& out) { WritePointList(out, 150, 120, 1.0); }));
    ASSERT_EQ(picked.size(), 150u * 120u);
    for (const auto& [col, row] : picked) {
        ASSERT_LT(col, 10);
        ASSERT_LT(row, 10);
    }
    EXPECT_EQ(picked.back(), std::make_pair(9, 9));
}

TEST_F(VertexLists, HypsometricSpansWholeGrid) {
    // The extremes lie on grid rows and columns the 10 x 10 sampling skips (row 10, column
    // 10 of 11), yet they set the range.
    BuildRegularGrid(11, 11, [](int i, int j) {
        if (i == 10 && j == 10) return 1.0;
        if (i == 10 && j == 0) return -0.001;
        return 0.0;
    });
    std::string text =
        Captured([](OutputBuffer& out) { WriteTextureCoordinateList(out, 10, 10, true); });
    const double a = 1.0 / (1.0 - -0.001 + 0.001);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%8f", (0.0 - -0.001) * a);
    for (const std::string& line : Lines(text)) {
        EXPECT_EQ(line.substr(line.find(' ') + 1, 8), expected) << line;
    }
}

TEST_F(VertexLists, HypsometricFlatGridIsZero) {
    BuildRegularGrid(10, 10, [](int, int) { return 0.25; });
    std::string text =
        Captured([](OutputBuffer& out) { WriteTextureCoordinateList(out, 10, 10, true); });
    std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 100u);
    // s still runs along the row; the second value is (y - lo) * 1000 = 0.
    EXPECT_EQ(lines[0], "\t\t0.000000 0.000000,");
    EXPECT_EQ(lines[99], "\t\t1.000000 0.000000");
    for (const std::string& line : lines) EXPECT_EQ(line.substr(11, 8), "0.000000") << line;
}

TEST_F(VertexLists, HypsometricUsesUnexaggeratedOwnHeight) {
    BuildRegularGrid(2, 1, [](int i, int) { return i == 0 ? 0.0 : 0.999; });
    std::string text =
        Captured([](OutputBuffer& out) { WriteTextureCoordinateList(out, 2, 1, true); });
    // a = 1 / (0.999 + 0.001) = 1 for heights stored as floats close to it.
    const double a = 1.0 / (static_cast<double>(0.999f) + 0.001);
    char expected[64];
    std::snprintf(expected, sizeof expected, "\t\t0.000000 0.000000,\n\t\t1.000000 %8f\n",
                  static_cast<double>(0.999f) * a);
    EXPECT_EQ(text, expected);
}

TEST_F(VertexLists, EmptyGridWritesNothing) {
    terrainGrid = TerrainGrid{};
    EXPECT_EQ(Captured([](OutputBuffer& out) { WritePointList(out, 10, 10, 1.0); }), "");
}

namespace {

// Every list written independently with snprintf and the same sampling rule.
std::string OracleList(int outCols, int outRows, const char* format,
                       const std::function<std::vector<double>(const GridVertex&)>& values) {
    std::string text;
    SamplingCursor rowCursor(terrainGrid.rows, outRows);
    for (int r = 0; r < outRows; ++r) {
        const int row = rowCursor.Next();
        SamplingCursor colCursor(terrainGrid.cols, outCols);
        for (int c = 0; c < outCols; ++c) {
            const GridVertex& v = terrainGrid.vertices[row * terrainGrid.cols + colCursor.Next()];
            std::vector<double> d = values(v);
            d.resize(3, 0.0);
            char element[256];
            std::snprintf(element, sizeof element, format, d[0], d[1], d[2]);
            text += element;
            text += r == outRows - 1 && c == outCols - 1 ? "\n" : ",\n";
        }
    }
    return text;
}

}  // namespace

TEST_F(VertexLists, MatchPrintfOnIrregularGrids) {
    // Random values everywhere, repeated values, and rows left empty: whatever the lists
    // remember between elements must never leak a stale text into the output.
    std::mt19937 random(99);
    std::uniform_real_distribution<float> any(-3.0f, 3.0f);
    std::uniform_int_distribution<int> pick(0, 5);
    BuildGrid(37, 29, [&](GridVertex& v, int i, int j) {
        if (j % 7 == 3) return;  // a row without data: all zero
        // Repeated values, and values alike in all but their last bits.
        const float shared[] = {0.0f, -0.0f, 1.500001f, 1.500002f, -0.001f, -0.0010001f};
        v.x = pick(random) == 0 ? shared[pick(random)] : any(random);
        v.y = pick(random) == 0 ? shared[pick(random)] : any(random);
        v.z = any(random);
        v.nx = pick(random) == 0 ? 0.0f : any(random);
        v.ny = any(random);
        v.nz = pick(random) == 0 ? -0.0f : any(random);
        v.s = static_cast<float>(i) / 36;
        v.t = pick(random) == 0 ? 0.5f : any(random);
    });
    // 400 x 300 and 5000 x 30 run through several output buffers.
    for (auto size : std::vector<Size>{
             {37, 29}, {20, 13}, {10, 10}, {5000, 3}, {1, 1}, {400, 300}, {5000, 30}}) {
        const int cols = size.first;
        const int rows = size.second;
        EXPECT_TRUE(
            SameText(Captured([&](OutputBuffer& out) { WritePointList(out, cols, rows, 0.3); }),
                     OracleList(cols, rows, "\t\t%9f %9f %9f", [](const GridVertex& v) {
                         return std::vector<double>{v.x, v.y * 0.3, -static_cast<double>(v.z)};
                     })));
        EXPECT_TRUE(SameText(Captured([&](OutputBuffer& out) { WriteNormalList(out, cols, rows); }),
                             OracleList(cols, rows, "\t\t%5f %5f %5f", [](const GridVertex& v) {
                                 return std::vector<double>{v.nx, v.ny, -static_cast<double>(v.nz)};
                             })));
        EXPECT_TRUE(SameText(Captured([&](OutputBuffer& out) {
                                 WriteTextureCoordinateList(out, cols, rows, false);
                             }),
                             OracleList(cols, rows, "\t\t%8f %8f", [](const GridVertex& v) {
                                 return std::vector<double>{v.s, v.t};
                             })));
        double lo = terrainGrid.vertices[0].y, hi = lo;
        for (int k = 0; k < 37 * 29; ++k) {
            lo = std::min<double>(lo, terrainGrid.vertices[k].y);
            hi = std::max<double>(hi, terrainGrid.vertices[k].y);
        }
        const double a = 1.0 / (hi - lo + 0.001);
        EXPECT_TRUE(SameText(
            Captured([&](OutputBuffer& out) { WriteTextureCoordinateList(out, cols, rows, true); }),
            OracleList(cols, rows, "\t\t%8f %8f", [&](const GridVertex& v) {
                return std::vector<double>{v.s, (v.y - lo) * a};
            })));
    }
}
