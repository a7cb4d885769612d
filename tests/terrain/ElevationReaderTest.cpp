/*
 * Checks how a text elevation file becomes the global terrainGrid: corners to cell sizes, row
 * flags to rows, five-character fields to heights in kilometres. Whole files are built from
 * HeaderLine and DataLine, go through the fixture's Load and are judged through VertexAt, while
 * ParseFixedInt, ParseDataRow and ReadElevationStream are also called directly. Loading gives -1
 * for a grid that was read and 0 for a rejected file, which must leave the grid empty. Because the
 * grid is shared, tests that examine it after several loads run FreshGrid::SetUp before each one.
 * Malformed files form a table that feeds one parameterized test.
 */
#include "ElevationReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "TerrainTestFiles.h"
#include "WaitCursor.h"

namespace {

// The seconds are seconds of arc: 10,000,000 m over the 324,000 seconds of 90 degrees, and pi over
// 648,000. The cell sizes below are compared with EXPECT_EQ, so the digits here and the order of
// the factors in the expected values both matter: another order can round the last bit
// differently.
constexpr double kMetresPerSecond = 30.864197530864196;
constexpr double kRadiansPerSecond = 4.84813681109536e-06;

class ElevationReader : public FreshGrid {
  protected:
    // Writes text to a file of its own and loads it; the result as the input command stores it.
    int Load(const std::string& name, const std::string& text) {
        const std::string path = TempPath(name);
        WriteFile(path, text);
        terrainGrid.loaded = LoadElevationFile(path);
        return terrainGrid.loaded;
    }
};

// Compares the representation because == takes 0.0f and -0.0f as equal; the field "   -0" has to
// keep its sign.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The width is a limit and not a promise: "12345" at width 3 gives 123, while "7" at width 3 stops
// at the end of the text. Leading white space is skipped, one sign may follow, and the first other
// character ends the number, so "1 2" gives 1 and "- 5" gives 0. Values outside 32 bits stop at
// INT32_MAX or INT32_MIN instead of wrapping.
TEST(ParseFixedInt, ReadsAsAtoiFromItsColumnsOnly) {
    const struct {
        const char* text;
        std::size_t width;
        int32_t expected;
    } cases[] = {
        {"  9", 3, 9},
        {" 10", 3, 10},
        {"200", 3, 200},
        {"-12", 3, -12},
        {"+7 ", 3, 7},
        {"   ", 3, 0},
        {"", 3, 0},
        {"abc", 3, 0},
        {"1 2", 3, 1},
        {"12345", 3, 123},
        {"7", 3, 7},
        {"\t\r5", 3, 5},
        {"--5", 3, 0},
        {"+-5", 3, 0},
        {"- 5", 3, 0},
        {"0x1", 3, 0},
        {"035000", 3, 35},
        {"2147483647", 10, INT32_MAX},
        {"2147483648", 10, INT32_MAX},
        {"-2147483648", 11, INT32_MIN},
        {"99999999999999999999", 20, INT32_MAX},
        {"-99999999999999999999", 21, INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseFixedInt(c.text, c.width), c.expected)
            << '"' << c.text << "\" width " << c.width;
    }
}

TEST_F(ElevationReader, PointCountBelowTenIsRejected) {
    const struct {
        const char* colsField;
        int result;
    } cases[] = {{"  9", 0}, {" 10", -1}, {"   ", 0}, {"abc", 0}, {"-10", 0}, {"999", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colsField);
        // The cases share one grid, and an accepted one leaves 10 columns and a block behind.
        // Starting afresh keeps that from being taken for the result of the rejected case after
        // it.
        FreshGrid::SetUp();
        // The data line has 999 values whatever the header says, so the largest count is fully
        // covered too and only the column field can decide the result.
        const std::string text = HeaderLine(c.colsField, "  1", kSheetCorners, "1") + "\n" +
                                 DataLine(std::vector<int>(999, 7)) + "\n";
        EXPECT_EQ(Load("counts.mem", text), c.result);
        if (c.result == 0) {
            EXPECT_EQ(terrainGrid.cols, 0);
            EXPECT_EQ(terrainGrid.storage, nullptr);
        } else {
            EXPECT_EQ(terrainGrid.cols, ParseFixedInt(c.colsField, 3));
        }
    }
}

// The 200 x 200 sheet from 35 00 00 N 139 00 00 E to 35 05 00 N 139 07 30 E.
TEST_F(ElevationReader, SpacingAndLayoutOfATwentyFiveThousandSheet) {
    std::string text = HeaderLine(200, 200, kSheetCorners, std::string(200, '1')) + "\r\n";
    // Each row holds its own index as its height, so a height tells which line it came from: row
    // 199 must read 199 tenths of a metre, which is 0.0199 km.
    for (int j = 0; j < 200; ++j) text += DataLine(std::vector<int>(200, j)) + "\r\n";
    ASSERT_EQ(Load("sheet.mem", text), -1);

    // The latitudes lie 5 minutes apart, which is 300 seconds, and the longitudes 7 minutes 30
    // seconds, which is 450. The longitude span shrinks by the cosine of 35 degrees, or 126000
    // seconds. The spans are divided by the 200 points, not by the 199 gaps between them.
    const double cellSizeY = 300 * kMetresPerSecond / 200;
    const double cellSizeX = std::cos(126000 * kRadiansPerSecond) * kMetresPerSecond * 450 / 200;
    EXPECT_EQ(terrainGrid.cellSizeY, cellSizeY);
    EXPECT_EQ(terrainGrid.cellSizeX, cellSizeX);
    EXPECT_NEAR(terrainGrid.cellSizeY, 46.3, 0.05);
    EXPECT_NEAR(terrainGrid.cellSizeX, 56.9, 0.05);
    // 0.0005 halves the extent and turns metres into kilometres: 56.9 m * 200 * 0.0005 is about
    // 5.69 km.
    EXPECT_EQ(terrainGrid.halfWidth, cellSizeX * 200 * 0.0005);
    EXPECT_EQ(terrainGrid.halfDepth, cellSizeY * 200 * 0.0005);
    EXPECT_NEAR(terrainGrid.halfWidth, 5.69, 0.005);
    EXPECT_NEAR(terrainGrid.halfDepth, 4.63, 0.005);

    const GridVertex& first = VertexAt(0, 0);
    EXPECT_EQ(first.x, static_cast<float>(terrainGrid.halfWidth));
    EXPECT_EQ(first.z, static_cast<float>(-199 * cellSizeY * 0.001 + terrainGrid.halfDepth));
    EXPECT_NEAR(first.z, -4.58, 0.005);
    const GridVertex& last = VertexAt(199, 199);
    // The far edge is not the mirror image of the near one. The half width counts 200 cells but
    // the last point is only 199 steps away, so x runs from 5.69 to -5.63 and, in the same way, z
    // from -4.58 to 4.63.
    EXPECT_EQ(last.x, static_cast<float>(terrainGrid.halfWidth - 199 * cellSizeX * 0.001));
    EXPECT_NEAR(last.x, -5.63, 0.005);
    EXPECT_EQ(last.z, static_cast<float>(terrainGrid.halfDepth));
    EXPECT_EQ(last.y, static_cast<float>(199 * 0.0001));
    // x falls along a row, z rises across the rows.
    EXPECT_LT(VertexAt(1, 0).x, first.x);
    EXPECT_GT(VertexAt(0, 1).z, first.z);
}

// Spacing for a range of corner pairs. With lat1 at the equator the cosine is exactly 1, so
// the ratios below are exact.
TEST_F(ElevationReader, CellSpacingFromTheCorners) {
    const double sheetY = 300 * kMetresPerSecond / 200;
    const double sheetX = std::cos(126000 * kRadiansPerSecond) * kMetresPerSecond * 450 / 200;
    // The corners are latitude and longitude of the first point, then of the second, seven
    // characters each. The expected sizes show when the east-west size is kept: up to a ratio of
    // two either way. At 10 by 25 seconds, or with no longitude span, it takes the north-south
    // size instead. With equal latitudes that size is 0, so both become 0 even though the
    // longitudes differ by 450 seconds.
    const struct {
        const char* name;
        const char* corners;
        double cellSizeX;
        double cellSizeY;
    } cases[] = {
        {"sheet", "0350000139000003505001390730", sheetX, sheetY},
        // The longitude span is scaled by the cosine of the first corner's latitude, so with
        // the corners swapped the cells come out 0.1 % narrower.
        {"swapped corners", "0350500139073003500001390000",
         std::cos(126300 * kRadiansPerSecond) * kMetresPerSecond * 450 / 200, sheetY},
        {"equal longitudes", "0350000139000003505001390000", sheetY, sheetY},
        {"blank longitudes", "0350000       0350500       ", sheetY, sheetY},
        {"equal latitudes", "0350000139000003500001390730", 0.0, 0.0},
        {"no span at all", "0350000139000003500001390000", 0.0, 0.0},
        {"two to one", "0000000000000000000100000020", 20 * kMetresPerSecond / 200,
         10 * kMetresPerSecond / 200},
        {"one to two", "0000000000000000000200000010", 10 * kMetresPerSecond / 200,
         20 * kMetresPerSecond / 200},
        {"two and a half to one", "0000000000000000000100000025", 10 * kMetresPerSecond / 200,
         10 * kMetresPerSecond / 200},
        {"one to two and a half", "0000000000000000000250000010", 25 * kMetresPerSecond / 200,
         25 * kMetresPerSecond / 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshGrid::SetUp();
        std::string text = HeaderLine(200, 200, c.corners, std::string(200, '1')) + "\n";
        for (int j = 0; j < 200; ++j) text += DataLine(std::vector<int>(200, 10)) + "\n";
        ASSERT_EQ(Load("corners.mem", text), -1);
        EXPECT_EQ(terrainGrid.cellSizeX, c.cellSizeX);
        EXPECT_EQ(terrainGrid.cellSizeY, c.cellSizeY);
        EXPECT_EQ(terrainGrid.halfWidth, c.cellSizeX * 200 * 0.0005);
        EXPECT_EQ(terrainGrid.halfDepth, c.cellSizeY * 200 * 0.0005);
        EXPECT_NEAR(terrainGrid.cellSizeX, c.cellSizeX, c.cellSizeX * 0.0011);
        // Without any extent all points fall on the origin. Row 0 has z = -199 * 0 * 0.001 + 0,
        // where the product is a negative zero; adding the positive half depth makes it a plain
        // zero, and the sign test holds the reader to that.
        if (c.cellSizeX == 0.0) {
            for (int r = 0; r < 200 * 200; ++r) {
                ASSERT_EQ(terrainGrid.vertices[r].x, 0.0f) << r;
                ASSERT_EQ(terrainGrid.vertices[r].z, 0.0f) << r;
                ASSERT_FALSE(std::signbit(terrainGrid.vertices[r].z)) << r;
            }
        }
    }
}

// Heights go from tenths of a metre to kilometres; below -9000 is sea. Fields read as atof
// reads decimals; nothing that is not a finite float gets in.
TEST_F(ElevationReader, HeightFields) {
    // Three rules meet in this table. Reading stops at the first character that cannot continue a
    // decimal, so "12-34" is 12 and "1.5e " is 1.5. Values below -9000 become the sea height of
    // -0.001 km, while -9000 itself stays a height. What does not fit a finite float becomes 0,
    // and this goes before the sea rule: "-9e99" gives 0, but "-9e4 " gives sea.
    const struct {
        const char* field;
        float y;
    } cases[] = {
        {"  123", static_cast<float>(123 * 0.0001)},
        {"-9000", static_cast<float>(-9000 * 0.0001)},
        {"-9001", static_cast<float>(-0.001)},
        {"-9999", static_cast<float>(-0.001)},
        {"-9000.5", static_cast<float>(-9000 * 0.0001)},  // a field is five characters
        {"-9e4 ", static_cast<float>(-0.001)},
        {"    0", 0.0f},
        {"   -0", -0.0f},
        {"12.5 ", static_cast<float>(12.5 * 0.0001)},
        {" .5  ", static_cast<float>(0.5 * 0.0001)},
        {"-.5  ", static_cast<float>(-0.5 * 0.0001)},
        {"1e3  ", static_cast<float>(1000 * 0.0001)},
        {"1E+3 ", static_cast<float>(1000 * 0.0001)},
        {"1.5e ", static_cast<float>(1.5 * 0.0001)},
        {" +12 ", static_cast<float>(12 * 0.0001)},
        {"12-34", static_cast<float>(12 * 0.0001)},
        {"1 234", static_cast<float>(1 * 0.0001)},
        {"- 12 ", 0.0f},
        {"+-12 ", 0.0f},
        {"     ", 0.0f},
        {"abcde", 0.0f},
        {" inf ", 0.0f},
        {"-inf ", 0.0f},
        {"  nan", 0.0f},
        {"0x1A ", 0.0f},
        {"9e999", 0.0f},
        {"9e99 ", 0.0f},
        {"-9e99", 0.0f},
        {"1e38 ", static_cast<float>(1e38 * 0.0001)},
        {"1e-99", 0.0f},
        {"00042", static_cast<float>(42 * 0.0001)},
        {"99999", static_cast<float>(99999 * 0.0001)},
    };
    // No header is read here, so the size is set by hand. ParseDataRow writes nothing when the
    // column count it is given differs from terrainGrid.cols, and every case would then fail.
    AllocateGrid(10, 1);
    terrainGrid.cols = 10;
    terrainGrid.rows = 1;
    for (const auto& c : cases) {
        // Nine characters stand before the first height. The field is cut to five so that the 7
        // stays in column 1's place; checking that column as well shows that an odd field neither
        // reads into its neighbour nor shifts it.
        const std::string line =
            std::string("523950001") + std::string(c.field).substr(0, 5) + "    7";
        ParseDataRow(10, 0, line);
        const float y = VertexAt(0, 0).y;
        EXPECT_TRUE(SameBits(y, c.y)) << '"' << c.field << "\" gave " << y << ", expected " << c.y;
        EXPECT_EQ(VertexAt(1, 0).y, static_cast<float>(7 * 0.0001)) << c.field;
    }
}

// Rows flagged "1", "0", "1": two data lines, for rows 0 and 2.
TEST_F(ElevationReader, RowFlagsPickTheRowsThatHaveLines) {
    // A row flagged "0" uses up no line. If it did, the 333 line would go to row 1 and row 2 would
    // find the file at its end.
    const std::string text = HeaderLine(10, 3, kSheetCorners, "101") + "\n" +
                             DataLine(std::vector<int>(10, 111)) + "\n" +
                             DataLine(std::vector<int>(10, 333)) + "\n";
    ASSERT_EQ(Load("flags.mem", text), -1);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(VertexAt(i, 0).y, static_cast<float>(111 * 0.0001));
        EXPECT_TRUE(RowWithoutLine(VertexAt(i, 1))) << "column " << i;
        EXPECT_EQ(VertexAt(i, 2).y, static_cast<float>(333 * 0.0001));
        // The row without a line still takes up its place, so the last row lies at the southern or
        // northern limit given by all three rows, not two.
        EXPECT_EQ(VertexAt(i, 2).z, static_cast<float>(terrainGrid.halfDepth));
    }
}

// The file is read as bytes: a Ctrl-Z inside a height field (which ends a file read in text
// mode on Windows) is just a character that stops that field's number, and the lines after
// it are read; a CR LF line end reads as LF.
TEST_F(ElevationReader, ControlZAndCarriageReturnsAreOrdinaryBytes) {
    std::string first = DataLine(std::vector<int>(10, 111));
    first[9 + 3] = '\x1a';  // column 0's field becomes "  1\x1a1": it reads as 1
    const std::string text = HeaderLine(10, 3, kSheetCorners, "111") + "\r\n" + first + "\r\n" +
                             DataLine(std::vector<int>(10, 222)) + "\r\n" +
                             DataLine(std::vector<int>(10, 333)) + "\r\n";
    ASSERT_EQ(Load("ctrl-z.mem", text), -1);
    EXPECT_EQ(VertexAt(0, 0).y, static_cast<float>(1 * 0.0001));
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            EXPECT_EQ(VertexAt(i, 0).y, static_cast<float>(111 * 0.0001)) << i;
        }
        EXPECT_EQ(VertexAt(i, 1).y, static_cast<float>(222 * 0.0001)) << i;
        EXPECT_EQ(VertexAt(i, 2).y, static_cast<float>(333 * 0.0001)) << i;
    }
}

TEST_F(ElevationReader, EdgesOfTheGrid) {
    std::string text = HeaderLine(12, 7, kSheetCorners, "1111111") + "\n";
    for (int j = 0; j < 7; ++j) text += DataLine(std::vector<int>(12, 50 + j)) + "\n";
    ASSERT_EQ(Load("edges.mem", text), -1);
    for (int j = 0; j < 7; ++j) {
        EXPECT_EQ(VertexAt(0, j).s, 0.0f);
        EXPECT_EQ(VertexAt(11, j).s, 1.0f);
        EXPECT_EQ(VertexAt(0, j).x, static_cast<float>(terrainGrid.halfWidth));
    }
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(VertexAt(i, 0).t, 1.0f);
        // t falls from 1 in the first row to 0 in the last, against the row index: row 3 of 7 has
        // 1 - 3 / 6 = 0.5.
        EXPECT_EQ(VertexAt(i, 6).t, 0.0f);
        EXPECT_EQ(VertexAt(i, 6).z, static_cast<float>(terrainGrid.halfDepth));
        EXPECT_FLOAT_EQ(VertexAt(i, 3).t, 0.5f);
    }
    // The rows rise by a tenth of a metre each, yet every normal points straight up: loading sets
    // a fixed normal and takes no slope into account.
    for (int r = 0; r < 12 * 7; ++r) {
        const GridVertex& v = terrainGrid.vertices[r];
        EXPECT_EQ(v.nx, 0.0f);
        EXPECT_EQ(v.ny, 1.0f);
        EXPECT_EQ(v.nz, 0.0f);
    }
}

// With one row, rows - 1 is zero, so a coordinate taken as a share of it would be 0 / 0. The row
// counts as the first, with t = 1, and also as the last, with z at the half depth.
TEST_F(ElevationReader, SingleRowHasTextureCoordinateOne) {
    const std::string text =
        HeaderLine(10, 1, kSheetCorners, "1") + "\n" + DataLine(std::vector<int>(10, 5)) + "\n";
    ASSERT_EQ(Load("one-row.mem", text), -1);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(VertexAt(i, 0).t, 1.0f);
        EXPECT_EQ(VertexAt(i, 0).z, static_cast<float>(terrainGrid.halfDepth));
    }
}

TEST_F(ElevationReader, WaitCursorAroundTheReadOnly) {
    // The hook is a lambda without captures, which can reach this string only because it is
    // static.
    static std::string calls;
    calls.clear();
    SetWaitCursorHook([](bool wait) { calls += wait ? 'W' : 'A'; });
    const std::string good =
        HeaderLine(10, 1, kSheetCorners, "1") + "\n" + DataLine(std::vector<int>(10, 5)) + "\n";
    // W stands for the cursor being set and A for its being taken back. A rejected file must still
    // give the pair, so leaving early may not skip the second call; a file that cannot be opened
    // must give neither.
    const struct {
        const char* name;
        bool create;
        std::string text;
        const char* calls;
    } cases[] = {
        {"loaded", true, good, "WA"},
        {"rejected", true, HeaderLine(9, 1, kSheetCorners, "1") + "\n", "WA"},
        {"missing", false, "", ""},
    };
    for (const auto& c : cases) {
        calls.clear();
        const std::string path = TempPath(std::string("cursor-") + c.name);
        if (c.create) WriteFile(path, c.text);
        LoadElevationFile(path);
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

TEST_F(ElevationReader, KeepsAPathOfAnyLength) {
    std::string dir = TempPath("long");
    std::filesystem::create_directories(dir);
    // Each step adds 61 characters, a slash and 60 letters, until the folder alone has at least
    // 600.
    while (dir.size() < 600) {
        dir += "/" + std::string(60, 'd');
        std::filesystem::create_directories(dir);
    }
    const std::string path = dir + "/sheet.mem";
    if (std::FILE* probe = std::fopen(path.c_str(), "wb")) {
        std::fclose(probe);
    } else {
        std::error_code ignored;
        std::filesystem::remove_all(TempPath("long"), ignored);
        GTEST_SKIP() << "this system opens no path this long (Windows without long paths)";
    }
    // Load puts the temporary folder in front of the name it gets, so that part is cut off here to
    // arrive at the same path again. One value for ten columns is enough, since missing fields
    // read as 0.
    ASSERT_EQ(Load(path.substr(TempPath("").size()),
                   HeaderLine(10, 1, kSheetCorners, "1") + "\n" + DataLine({1}) + "\n"),
              -1);
    EXPECT_EQ(terrainGrid.sourcePath, path);
    std::error_code ignored;  // some systems make no folder this deep that they can remove
    std::filesystem::remove_all(TempPath("long"), ignored);
}

// Files that the format does not foresee. Each case names the rows that must be read as rows
// without a line and a few heights that must be read; a case with result 0 is rejected.
struct Probe {
    int i, j;
    int tenths;
};
// The text is a std::string with its own length because one case holds a NUL byte. The name serves
// both in the temporary file's name and as the test's name, where GoogleTest accepts only letters,
// digits and underscores and wants no duplicates.
struct MalformedCase {
    const char* name;
    std::string text;
    int result;
    // This list is complete: a row that is not in it must not look like a row without a line. A
    // blank or short data line therefore differs from a missing one, as its absent fields are
    // heights of 0.
    std::vector<int> zeroRows;
    std::vector<Probe> probes;
};

// Every line gets the end, the last one too; cases about a missing final line end append that line
// outside this call.
std::string Lines(std::initializer_list<std::string> lines, const char* end = "\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// Consecutive values make each column distinct, so a field read one place off shows up in a probe.
std::vector<int> Ramp(int count, int start) {
    std::vector<int> heights;
    for (int k = 0; k < count; ++k) heights.push_back(start + k);
    return heights;
}

// Flags decide how many lines a file must have. Three rows flagged "1" with one data line are
// rejected, whereas a header without flags is accepted even with nothing after it, all its rows
// being without a line. A flag counts only as the character "1": with "2 1" the single data line
// belongs to row 2.
std::vector<MalformedCase> MalformedCases() {
    const std::string header3 = HeaderLine(10, 3, kSheetCorners, "111");
    // The three rows hold 100 to 109, 200 to 209 and 300 to 309, so the hundreds of a probed
    // height name the source line and the units the column.
    const std::string row0 = DataLine(Ramp(10, 100));
    const std::string row1 = DataLine(Ramp(10, 200));
    const std::string row2 = DataLine(Ramp(10, 300));
    // Some probes follow from character positions. Heights start at character 9, so cutting {5,
    // 1234} at 17 leaves " 12" of the second field, which reads as 12. A NUL at character 13
    // replaces the last digit of "  100" and gives 10. A byte order mark is skipped only at the
    // start of the file; before a data line its three bytes push every field along, and column 0
    // reads 1. A lone carriage return joins two rows into one line, so the line after it fills row
    // 1.
    return {
        {"EmptyFile", "", 0, {}, {}},
        {"OnlyALineEnd", "\n", 0, {}, {}},
        {"HeaderEndsInsideTheCounts", "5239501995040119980901 1", 0, {}, {}},
        {"ZeroRows", Lines({HeaderLine(10, 0, kSheetCorners, "1"), row0}), 0, {}, {}},
        {"NegativeRows", Lines({HeaderLine(10, -5, kSheetCorners, "1"), row0}), 0, {}, {}},
        {"BlankRows", Lines({HeaderLine(" 10", "   ", kSheetCorners, "1"), row0}), 0, {}, {}},
        {"HeaderWithoutLineEnd", HeaderLine(10, 3, kSheetCorners, "111"), 0, {}, {}},
        {"HeaderWithoutFlagsOrLineEnd", HeaderLine(10, 3, kSheetCorners, ""), -1, {0, 1, 2}, {}},
        {"HeaderEndsBeforeTheFlags",
         Lines({HeaderLine(10, 3, kSheetCorners, "").substr(0, 57), row0, row1, row2}),
         -1,
         {0, 1, 2},
         {}},
        {"HeaderEndsAfterTheFirstFlag",
         Lines({HeaderLine(10, 3, kSheetCorners, "1"), row0, row1, row2}),
         -1,
         {1, 2},
         {{0, 0, 100}, {9, 0, 109}}},
        {"FlaggedRowsAfterTheLastLine", Lines({header3, row0}), 0, {}, {}},
        {"FlaggedRowsAfterTheLastLineWithoutLineEnd", Lines({header3}) + row0, 0, {}, {}},
        {"LastFlaggedRowWithoutLineEnd",
         Lines({header3, row0, row1}) + row2,
         -1,
         {},
         {{9, 2, 309}}},
        {"CarriageReturnsOnlyMakeOneLine",
         header3 + "\r" + row0 + "\r" + row1 + "\r" + row2 + "\r",
         0,
         {},
         {}},
        {"ByteOrderMark",
         "\xEF\xBB\xBF" + Lines({header3, row0, row1, row2}),
         -1,
         {},
         {{0, 0, 100}, {9, 0, 109}, {9, 1, 209}, {9, 2, 309}}},
        {"ByteOrderMarkOnlyAtTheStart",
         Lines({"\xEF\xBB\xBF" + header3, "\xEF\xBB\xBF" + row0, row1, row2}),
         -1,
         {},
         {{0, 0, 1}, {0, 1, 200}}},
        {"OnlyFlagOneCounts",
         Lines({HeaderLine(10, 3, kSheetCorners, "2 1"), row0}),
         -1,
         {0, 1},
         {{0, 2, 100}}},
        {"ShortDataLine",
         Lines({header3, DataLine({5, 6, 7}), row1, row2}),
         -1,
         {},
         {{0, 0, 5}, {2, 0, 7}, {3, 0, 0}, {9, 0, 0}, {9, 1, 209}}},
        {"DataLineCutInsideAField",
         Lines({header3, DataLine({5, 1234}).substr(0, 17), row1, row2}),
         -1,
         {},
         {{0, 0, 5}, {1, 0, 12}, {2, 0, 0}}},
        {"CrLfLineEnds",
         Lines({header3, row0, row1, row2}, "\r\n"),
         -1,
         {},
         {{9, 0, 109}, {9, 1, 209}, {9, 2, 309}}},
        {"BareCarriageReturnIsNoLineEnd",
         header3 + "\n" + row0 + "\r" + row1 + "\n" + row2 + "\n" + row2 + "\n",
         -1,
         {},
         {{9, 0, 109}, {0, 1, 300}, {0, 2, 300}}},
        {"OverlongDataLineIsOneRecord",
         Lines({header3, row0 + std::string(7000, '9'), row1, row2}),
         -1,
         {},
         {{9, 0, 109}, {0, 1, 200}, {9, 2, 309}}},
        {"OverlongHeader",
         Lines({header3 + std::string(100000, '1'), row0, row1, row2}),
         -1,
         {},
         {{9, 0, 109}, {9, 1, 209}, {9, 2, 309}}},
        {"HeaderLongerThanAnyFile",
         Lines({header3 + std::string(kMaxFileLength, '1'), row0, row1, row2}),
         0,
         {},
         {}},
        {"DataLineLongerThanAnyFile",
         Lines({header3, row0 + std::string(kMaxFileLength, ' '), row1, row2}),
         0,
         {},
         {}},
        {"EmbeddedNul",
         Lines({header3, row0.substr(0, 13) + std::string(1, '\0') + row0.substr(14), row1, row2}),
         -1,
         {},
         {{0, 0, 10}, {1, 0, 101}}},
        {"BlankLinesAreRows",
         Lines({header3, "", row1, row2}),
         -1,
         {},
         {{0, 0, 0}, {0, 1, 200}, {0, 2, 300}}},
    };
}

// GoogleTest finds this function through the argument's namespace and shows the case's name in
// messages instead of the raw bytes of the struct, so it has to stay beside MalformedCase.
void PrintTo(const MalformedCase& c, std::ostream* out) {
    *out << c.name;
}

class MalformedFile : public ElevationReader,
                      public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedFile, IsReadSoundly) {
    const MalformedCase& c = GetParam();
    ASSERT_EQ(Load(std::string("malformed-") + c.name, c.text), c.result);
    // A rejection must leave nothing half done: no block, no size and no path, even when the fault
    // appears only after the header has been accepted, as with too few data lines.
    if (c.result == 0) {
        EXPECT_EQ(terrainGrid.storage, nullptr);
        EXPECT_EQ(terrainGrid.cols, 0);
        EXPECT_EQ(terrainGrid.rows, 0);
        EXPECT_TRUE(terrainGrid.sourcePath.empty());
        return;
    }
    ASSERT_EQ(terrainGrid.cols, 10);
    ASSERT_EQ(terrainGrid.rows, 3);
    for (int j = 0; j < 3; ++j) {
        const bool zero = std::find(c.zeroRows.begin(), c.zeroRows.end(), j) != c.zeroRows.end();
        for (int i = 0; i < 10; ++i) {
            // Comparing with zero, instead of only testing the listed rows, also catches a row
            // that had a line but was left unfilled.
            EXPECT_EQ(RowWithoutLine(VertexAt(i, j)), zero) << "column " << i << " row " << j;
        }
    }
    for (const Probe& p : c.probes) {
        EXPECT_EQ(VertexAt(p.i, p.j).y, static_cast<float>(p.tenths * 0.0001))
            << "column " << p.i << " row " << p.j;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedFile, ::testing::ValuesIn(MalformedCases()),
                         [](const ::testing::TestParamInfo<MalformedCase>& param) {
                             return param.param.name;
                         });

// The longest record: 999 values fill 5004 characters, read whole with either line end.
TEST_F(ElevationReader, LongestRecordsAreReadWhole) {
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
        FreshGrid::SetUp();
        std::string text = HeaderLine(999, 2, kSheetCorners, "11") + end;
        text += DataLine(Ramp(999, -500)) + end;
        text += DataLine(Ramp(999, 1000)) + end;
        ASSERT_EQ(Load("longest.mem", text), -1);
        // The last column is the one a short read would lose: -500 + 998 = 498 in the first row
        // and 1000 + 998 = 1998 in the second.
        EXPECT_EQ(VertexAt(998, 0).y, static_cast<float>(498 * 0.0001));
        EXPECT_EQ(VertexAt(0, 1).y, static_cast<float>(1000 * 0.0001));
        EXPECT_EQ(VertexAt(998, 1).y, static_cast<float>(1998 * 0.0001));
    }
}

TEST_F(ElevationReader, StreamReadLeavesTheStreamToTheCaller) {
    std::string text = HeaderLine(10, 2, kSheetCorners, "11") + "\n" + DataLine(Ramp(10, 1)) +
                       "\n" + DataLine(Ramp(10, 2)) + "\n";
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), stream), text.size());
    // Writing left the position at the end. Going back to the start is also what the C library
    // requires between writing to a stream and reading from it.
    std::rewind(stream);
    // Success is 0 here, unlike LoadElevationFile's -1; the -1 is found in terrainGrid.loaded
    // instead. A stream has no name, so the source path stays empty.
    EXPECT_EQ(ReadElevationStream(stream), 0);
    EXPECT_EQ(terrainGrid.loaded, -1);
    EXPECT_TRUE(terrainGrid.sourcePath.empty());
    EXPECT_EQ(VertexAt(9, 1).y, static_cast<float>(11 * 0.0001));
    // Closing must still succeed, which it can only be relied on to do if the reader has left the
    // stream open.
    EXPECT_EQ(std::fclose(stream), 0);
}

TEST_F(ElevationReader, ParseDataRowWritesOnlyInsideTheGrid) {
    AllocateGrid(10, 2);
    terrainGrid.cols = 10;
    terrainGrid.rows = 2;
    const std::string line = DataLine(Ramp(10, 1));
    // The rows just outside the grid come first, then the extremes, for which j * 10 would
    // overflow 32 bits. The calls after them name an existing row but a column count one off the
    // grid's, and must be ignored as a whole.
    for (int32_t j : {-1, 2, INT32_MAX, INT32_MIN}) ParseDataRow(10, j, line);
    ParseDataRow(9, 0, line);
    ParseDataRow(11, 0, line);
    // 12 * 4 is (10 + 2) * (2 + 2), well beyond the 20 points of the grid. A stray write for row 2
    // would begin at vertex 20 and be seen here.
    for (int r = 0; r < 12 * 4; ++r) EXPECT_TRUE(AllZero(terrainGrid.vertices[r])) << r;
    ReleaseGrid();
    ParseDataRow(10, 0, line);  // no block: must not write anywhere
    EXPECT_EQ(terrainGrid.vertices, nullptr);
}

}  // namespace

namespace {

// Corner fields past the end of the header line read as blanks: here only lat1 (35 0) is
// there, so the latitude span is 35 degrees and the longitude span none.
TEST_F(ElevationReader, CornerFieldsPastTheLineEndAreBlank) {
    const std::string header = HeaderLine(10, 3, kSheetCorners, "").substr(0, 33);
    ASSERT_EQ(Load("cut-corners.mem", header + "\n"), -1);
    // The second latitude reads as 0, so the span is 126000 seconds over 3 rows, about 1,296 km a
    // cell, taken without its sign. With no longitude span the east-west size follows it, as for
    // equal longitudes above. The flags are cut off as well, so no row needs a line and the header
    // alone is a complete file.
    EXPECT_EQ(terrainGrid.cellSizeY, std::fabs((0 - 126000) * kMetresPerSecond / 3));
    EXPECT_EQ(terrainGrid.cellSizeX, terrainGrid.cellSizeY);
    for (int r = 0; r < 30; ++r) EXPECT_TRUE(RowWithoutLine(terrainGrid.vertices[r])) << r;
}

}  // namespace
