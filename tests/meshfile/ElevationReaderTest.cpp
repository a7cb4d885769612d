#include "ElevationReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "GridLayout.h"
#include "MeshTestFiles.h"

namespace {

constexpr double kMetresPerSecond = 30.864197530864196;
constexpr double kRadiansPerSecond = 4.84813681109536e-06;

class ElevationReader : public PoisonedBlocks {
  protected:
    // Writes text to a file of its own and loads it.
    Result<TerrainGrid> Load(const std::string& name, const std::string& text) {
        const std::string path = TempPath(name);
        WriteFile(path, text);
        return LoadElevationFile(path);
    }
};

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The system's words for an error number, as the reader quotes them.
std::string Reason(std::errc error) {
    return std::make_error_code(error).message();
}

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

// A rejected header takes no block; an accepted one gives a grid of the header's size.
TEST_F(ElevationReader, PointCountBelowTenIsRejected) {
    const struct {
        const char* colsField;
        bool loads;
    } cases[] = {{"  9", false}, {" 10", true},  {"   ", false},
                 {"abc", false}, {"-10", false}, {"999", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colsField);
        PoisonedBlocks::SetUp();
        const std::string text = HeaderLine(c.colsField, "  1", kSheetCorners, "1") + "\n" +
                                 DataLine(std::vector<int>(999, 7)) + "\n";
        const Result<TerrainGrid> grid = Load("counts.mem", text);
        ASSERT_EQ(grid.Ok(), c.loads);
        if (!c.loads) {
            EXPECT_EQ(grid.Failure().kind, FaultKind::BadContent);
            EXPECT_EQ(grid.Failure().text, "header rejected");
            EXPECT_EQ(grid.Failure().path, TempPath("counts.mem"));
            EXPECT_EQ(takes, 0);
        } else {
            EXPECT_EQ(grid->cols, ParseFixedInt(c.colsField, 3));
            EXPECT_EQ(grid->rows, 1);
            EXPECT_EQ(grid->Height(0, grid->cols - 1), Km(7));
        }
    }
}

// The 200 x 200 sheet from 35 00 00 N 139 00 00 E to 35 05 00 N 139 07 30 E: the corners
// reach the layout in the right order, and every row lands at its own place.
TEST_F(ElevationReader, SpacingAndLayoutOfATwentyFiveThousandSheet) {
    std::string text = HeaderLine(200, 200, kSheetCorners, std::string(200, '1')) + "\r\n";
    for (int j = 0; j < 200; ++j) text += DataLine(std::vector<int>(200, j)) + "\r\n";
    const Result<TerrainGrid> loaded = Load("sheet.mem", text);
    ASSERT_TRUE(loaded) << loaded.Failure().text;
    const TerrainGrid& grid = loaded.Value();
    EXPECT_TRUE(grid.usable);
    EXPECT_TRUE(grid.rowWithoutData.empty());

    const double cellSizeY = 300 * kMetresPerSecond / 200;
    const double cellSizeX = std::cos(126000 * kRadiansPerSecond) * kMetresPerSecond * 450 / 200;
    EXPECT_EQ(grid.cellSizeY, cellSizeY);
    EXPECT_EQ(grid.cellSizeX, cellSizeX);
    EXPECT_EQ(grid.halfWidth, cellSizeX * 200 * 0.0005);
    EXPECT_EQ(grid.halfDepth, cellSizeY * 200 * 0.0005);
    EXPECT_NEAR(grid.halfWidth, 5.69, 0.005);
    EXPECT_NEAR(grid.halfDepth, 4.63, 0.005);

    EXPECT_EQ(ColumnX(grid, 0), static_cast<float>(grid.halfWidth));
    EXPECT_NEAR(RowZ(grid, 0), -4.58, 0.005);
    EXPECT_NEAR(ColumnX(grid, 199), -5.63, 0.005);
    EXPECT_EQ(RowZ(grid, 199), static_cast<float>(grid.halfDepth));
    for (int j = 0; j < 200; ++j) {
        EXPECT_EQ(grid.Height(j, 0), Km(j)) << j;
        EXPECT_EQ(grid.Height(j, 199), Km(j)) << j;
    }
}

// Spacing for a range of corner pairs, as the header's columns give them. With lat1 at the
// equator the cosine is exactly 1, so the ratios below are exact.
TEST_F(ElevationReader, CellSpacingFromTheCorners) {
    const double sheetY = 300 * kMetresPerSecond / 200;
    const double sheetX = std::cos(126000 * kRadiansPerSecond) * kMetresPerSecond * 450 / 200;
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
        std::string text = HeaderLine(200, 200, c.corners, std::string(200, '1')) + "\n";
        for (int j = 0; j < 200; ++j) text += DataLine(std::vector<int>(200, 10)) + "\n";
        const Result<TerrainGrid> grid = Load("corners.mem", text);
        ASSERT_TRUE(grid) << grid.Failure().text;
        EXPECT_EQ(grid->cellSizeX, c.cellSizeX);
        EXPECT_EQ(grid->cellSizeY, c.cellSizeY);
        EXPECT_EQ(grid->halfWidth, c.cellSizeX * 200 * 0.0005);
        EXPECT_EQ(grid->halfDepth, c.cellSizeY * 200 * 0.0005);
        if (c.cellSizeX == 0.0) {
            for (int k = 0; k < 200; ++k) {
                ASSERT_EQ(ColumnX(grid.Value(), k), 0.0f) << k;
                ASSERT_EQ(RowZ(grid.Value(), k), 0.0f) << k;
                ASSERT_FALSE(std::signbit(RowZ(grid.Value(), k))) << k;
            }
        }
    }
}

// Heights go from tenths of a metre to kilometres; below -9000 is sea. Fields read as atof
// reads decimals; nothing that is not a finite float gets in. Fields past the end of the
// line read as blank, that is 0.
TEST_F(ElevationReader, HeightFields) {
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
    TerrainGrid grid = MakeGrid(10, 1);
    ASSERT_NE(grid.heights, nullptr);
    for (const auto& c : cases) {
        const std::string line =
            std::string("523950001") + std::string(c.field).substr(0, 5) + "    7";
        ParseDataRow(grid, 0, line);
        const float y = grid.Height(0, 0);
        EXPECT_TRUE(SameBits(y, c.y)) << '"' << c.field << "\" gave " << y << ", expected " << c.y;
        EXPECT_EQ(grid.Height(0, 1), Km(7)) << c.field;
        for (int i = 2; i < 10; ++i) EXPECT_TRUE(SameBits(grid.Height(0, i), 0.0f)) << c.field;
    }
}

// Rows flagged "1", "0", "1": two data lines, for rows 0 and 2. Row 1 has no line: its
// heights are the sea marker and it is marked as a row without data.
TEST_F(ElevationReader, RowFlagsPickTheRowsThatHaveLines) {
    const std::string text = HeaderLine(10, 3, kSheetCorners, "101") + "\n" +
                             DataLine(std::vector<int>(10, 111)) + "\n" +
                             DataLine(std::vector<int>(10, 333)) + "\n";
    const Result<TerrainGrid> grid = Load("flags.mem", text);
    ASSERT_TRUE(grid) << grid.Failure().text;
    EXPECT_EQ(grid->rowWithoutData, (std::vector<bool>{false, true, false}));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(grid->Height(0, i), Km(111));
        EXPECT_EQ(grid->Height(1, i), kNoHeightKm) << "column " << i;
        EXPECT_EQ(grid->Height(2, i), Km(333));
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
    const Result<TerrainGrid> grid = Load("ctrl-z.mem", text);
    ASSERT_TRUE(grid) << grid.Failure().text;
    EXPECT_EQ(grid->Height(0, 0), Km(1));
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            EXPECT_EQ(grid->Height(0, i), Km(111)) << i;
        }
        EXPECT_EQ(grid->Height(1, i), Km(222)) << i;
        EXPECT_EQ(grid->Height(2, i), Km(333)) << i;
    }
}

TEST_F(ElevationReader, KeepsAPathOfAnyLength) {
    std::string dir = TempPath("long");
    std::filesystem::create_directories(dir);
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
    const Result<TerrainGrid> grid =
        Load(path.substr(TempPath("").size()),
             HeaderLine(10, 1, kSheetCorners, "1") + "\n" + DataLine({1}) + "\n");
    ASSERT_TRUE(grid) << grid.Failure().text;
    EXPECT_EQ(grid->sourcePath, path);
    std::error_code ignored;  // some systems make no folder this deep that they can remove
    std::filesystem::remove_all(TempPath("long"), ignored);
}

// Files that the format does not foresee. A case that loads names the rows that must be read
// as rows without a line and a few heights that must be read; one that does not, its fault.
struct Probe {
    int i, j;
    int tenths;
};
struct MalformedCase {
    const char* name;
    std::string text;
    const char* fault;  // the fault's text; null when the file loads
    std::vector<int> rowsWithoutData;
    std::vector<Probe> probes;
};

std::string Lines(std::initializer_list<std::string> lines, const char* end = "\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

std::vector<int> Ramp(int count, int start) {
    std::vector<int> heights;
    for (int k = 0; k < count; ++k) heights.push_back(start + k);
    return heights;
}

const char* const kRejected = "header rejected";
const char* const kCut = "file ends before its last row";
const char* const kTooLong = "line longer than any elevation mesh file";

std::vector<MalformedCase> MalformedCases() {
    const std::string header3 = HeaderLine(10, 3, kSheetCorners, "111");
    const std::string row0 = DataLine(Ramp(10, 100));
    const std::string row1 = DataLine(Ramp(10, 200));
    const std::string row2 = DataLine(Ramp(10, 300));
    const char* const loads = nullptr;
    return {
        {"EmptyFile", "", kRejected, {}, {}},
        {"OnlyALineEnd", "\n", kRejected, {}, {}},
        {"HeaderEndsInsideTheCounts", "5239501995040119980901 1", kRejected, {}, {}},
        {"ZeroRows", Lines({HeaderLine(10, 0, kSheetCorners, "1"), row0}), kRejected, {}, {}},
        {"NegativeRows", Lines({HeaderLine(10, -5, kSheetCorners, "1"), row0}), kRejected, {}, {}},
        {"BlankRows",
         Lines({HeaderLine(" 10", "   ", kSheetCorners, "1"), row0}),
         kRejected,
         {},
         {}},
        {"HeaderWithoutLineEnd", HeaderLine(10, 3, kSheetCorners, "111"), kCut, {}, {}},
        {"HeaderWithoutFlagsOrLineEnd", HeaderLine(10, 3, kSheetCorners, ""), loads, {0, 1, 2}, {}},
        {"HeaderEndsBeforeTheFlags",
         Lines({HeaderLine(10, 3, kSheetCorners, "").substr(0, 57), row0, row1, row2}),
         loads,
         {0, 1, 2},
         {}},
        {"HeaderEndsAfterTheFirstFlag",
         Lines({HeaderLine(10, 3, kSheetCorners, "1"), row0, row1, row2}),
         loads,
         {1, 2},
         {{0, 0, 100}, {9, 0, 109}}},
        {"FlaggedRowsAfterTheLastLine", Lines({header3, row0}), kCut, {}, {}},
        {"FlaggedRowsAfterTheLastLineWithoutLineEnd", Lines({header3}) + row0, kCut, {}, {}},
        {"LastFlaggedRowWithoutLineEnd",
         Lines({header3, row0, row1}) + row2,
         loads,
         {},
         {{9, 2, 309}}},
        {"CarriageReturnsOnlyMakeOneLine",
         header3 + "\r" + row0 + "\r" + row1 + "\r" + row2 + "\r",
         kCut,
         {},
         {}},
        {"ByteOrderMark",
         "\xEF\xBB\xBF" + Lines({header3, row0, row1, row2}),
         loads,
         {},
         {{0, 0, 100}, {9, 0, 109}, {9, 1, 209}, {9, 2, 309}}},
        {"ByteOrderMarkOnlyAtTheStart",
         Lines({"\xEF\xBB\xBF" + header3, "\xEF\xBB\xBF" + row0, row1, row2}),
         loads,
         {},
         {{0, 0, 1}, {0, 1, 200}}},
        {"OnlyFlagOneCounts",
         Lines({HeaderLine(10, 3, kSheetCorners, "2 1"), row0}),
         loads,
         {0, 1},
         {{0, 2, 100}}},
        {"ShortDataLine",
         Lines({header3, DataLine({5, 6, 7}), row1, row2}),
         loads,
         {},
         {{0, 0, 5}, {2, 0, 7}, {3, 0, 0}, {9, 0, 0}, {9, 1, 209}}},
        {"DataLineCutInsideAField",
         Lines({header3, DataLine({5, 1234}).substr(0, 17), row1, row2}),
         loads,
         {},
         {{0, 0, 5}, {1, 0, 12}, {2, 0, 0}}},
        {"CrLfLineEnds",
         Lines({header3, row0, row1, row2}, "\r\n"),
         loads,
         {},
         {{9, 0, 109}, {9, 1, 209}, {9, 2, 309}}},
        {"BareCarriageReturnIsNoLineEnd",
         header3 + "\n" + row0 + "\r" + row1 + "\n" + row2 + "\n" + row2 + "\n",
         loads,
         {},
         {{9, 0, 109}, {0, 1, 300}, {0, 2, 300}}},
        {"OverlongDataLineIsOneRecord",
         Lines({header3, row0 + std::string(7000, '9'), row1, row2}),
         loads,
         {},
         {{9, 0, 109}, {0, 1, 200}, {9, 2, 309}}},
        {"OverlongHeader",
         Lines({header3 + std::string(100000, '1'), row0, row1, row2}),
         loads,
         {},
         {{9, 0, 109}, {9, 1, 209}, {9, 2, 309}}},
        {"HeaderLongerThanAnyFile",
         Lines({header3 + std::string(kMaxFileLength, '1'), row0, row1, row2}),
         kTooLong,
         {},
         {}},
        {"DataLineLongerThanAnyFile",
         Lines({header3, row0 + std::string(kMaxFileLength, ' '), row1, row2}),
         kTooLong,
         {},
         {}},
        {"EmbeddedNul",
         Lines({header3, row0.substr(0, 13) + std::string(1, '\0') + row0.substr(14), row1, row2}),
         loads,
         {},
         {{0, 0, 10}, {1, 0, 101}}},
        {"BlankLinesAreRows",
         Lines({header3, "", row1, row2}),
         loads,
         {},
         {{0, 0, 0}, {0, 1, 200}, {0, 2, 300}}},
    };
}

void PrintTo(const MalformedCase& c, std::ostream* out) {
    *out << c.name;
}

class MalformedFile : public ElevationReader,
                      public ::testing::WithParamInterface<MalformedCase> {};

// A file that loads has a height for every point (none left as the block came), its rows
// without a line at the sea marker and marked; one that does not says why, in the words of
// its kind, and names the file.
TEST_P(MalformedFile, IsReadSoundly) {
    const MalformedCase& c = GetParam();
    const std::string path = TempPath(std::string("malformed-") + c.name);
    WriteFile(path, c.text);
    const Result<TerrainGrid> grid = LoadElevationFile(path);
    if (c.fault) {
        ASSERT_FALSE(grid);
        const Fault& fault = grid.Failure();
        EXPECT_EQ(fault.text, c.fault);
        EXPECT_EQ(fault.kind, std::strcmp(c.fault, kTooLong) == 0 ? FaultKind::TooLarge
                                                                  : FaultKind::BadContent);
        EXPECT_EQ(fault.path, path);
        // A block taken for the attempt has gone back.
        EXPECT_EQ(returned.size(), static_cast<std::size_t>(takes));
        return;
    }
    ASSERT_TRUE(grid) << grid.Failure().text;
    ASSERT_EQ(grid->cols, 10);
    ASSERT_EQ(grid->rows, 3);
    EXPECT_TRUE(grid->usable);
    EXPECT_EQ(grid->sourcePath, path);
    EXPECT_TRUE(EveryHeightSet(grid.Value()));
    EXPECT_EQ(grid->rowWithoutData.empty(), c.rowsWithoutData.empty());
    for (int j = 0; j < 3; ++j) {
        const bool without = std::find(c.rowsWithoutData.begin(), c.rowsWithoutData.end(), j) !=
                             c.rowsWithoutData.end();
        EXPECT_EQ(grid->RowWithoutData(j), without) << "row " << j;
        if (!without) continue;
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(grid->Height(j, i), kNoHeightKm) << "column " << i << " row " << j;
        }
    }
    for (const Probe& p : c.probes) {
        EXPECT_EQ(grid->Height(p.j, p.i), Km(p.tenths)) << "column " << p.i << " row " << p.j;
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
        std::string text = HeaderLine(999, 2, kSheetCorners, "11") + end;
        text += DataLine(Ramp(999, -500)) + end;
        text += DataLine(Ramp(999, 1000)) + end;
        const Result<TerrainGrid> grid = Load("longest.mem", text);
        ASSERT_TRUE(grid) << grid.Failure().text;
        EXPECT_EQ(grid->Height(0, 998), Km(498));
        EXPECT_EQ(grid->Height(1, 0), Km(1000));
        EXPECT_EQ(grid->Height(1, 998), Km(1998));
    }
}

TEST_F(ElevationReader, StreamReadLeavesTheStreamToTheCaller) {
    std::string text = HeaderLine(10, 2, kSheetCorners, "11") + "\n" + DataLine(Ramp(10, 1)) +
                       "\n" + DataLine(Ramp(10, 2)) + "\n";
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), stream), text.size());
    std::rewind(stream);
    const Result<TerrainGrid> grid = ReadElevation(stream);
    ASSERT_TRUE(grid) << grid.Failure().text;
    EXPECT_TRUE(grid->usable);
    EXPECT_TRUE(grid->sourcePath.empty());
    EXPECT_EQ(grid->Height(1, 9), Km(11));
    // Still open: the caller's to read on from or to close.
    std::rewind(stream);
    EXPECT_EQ(std::fgetc(stream), '5');
    EXPECT_EQ(std::fclose(stream), 0);
}

// A source whose blocks lie between two guard areas that nothing may write.
constexpr std::size_t kGuard = 64;
void* TakeGuarded(std::size_t bytes) {
    auto* block = static_cast<unsigned char*>(std::malloc(bytes + 2 * kGuard));
    if (!block) return nullptr;
    std::memset(block, 0x5A, bytes + 2 * kGuard);
    return block + kGuard;
}
void GiveGuarded(void* block) {
    std::free(static_cast<unsigned char*>(block) - kGuard);
}
bool GuardsIntact(const TerrainGrid& grid) {
    const auto* first = reinterpret_cast<const unsigned char*>(grid.heights.get());
    const unsigned char* const before = first - kGuard;
    const unsigned char* const after = first + grid.PointCount() * sizeof(float);
    for (std::size_t k = 0; k < kGuard; ++k) {
        if (before[k] != 0x5A || after[k] != 0x5A) return false;
    }
    return true;
}

// A row outside the grid writes nothing; a line with more fields than the grid has columns
// fills its own row only.
TEST_F(ElevationReader, ParseDataRowWritesOnlyInsideTheGrid) {
    static const GridBlockSource guarded{TakeGuarded, GiveGuarded};
    SetGridBlockSource(&guarded);
    TerrainGrid grid = MakeGrid(10, 2);
    SetGridBlockSource(&source);
    ASSERT_NE(grid.heights, nullptr);
    std::fill(grid.heights.get(), grid.heights.get() + grid.PointCount(), 0.5f);
    const std::string line = DataLine(Ramp(12, 1));
    for (int32_t j : {-1, 2, INT32_MAX, INT32_MIN}) ParseDataRow(grid, j, line);
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 10; ++i) EXPECT_EQ(grid.Height(j, i), 0.5f) << i << "," << j;
    }
    EXPECT_TRUE(GuardsIntact(grid));

    ParseDataRow(grid, 0, line);
    EXPECT_EQ(grid.Height(0, 9), Km(10));
    EXPECT_EQ(grid.Height(1, 0), 0.5f) << "the line's 11th field reached the next row";
    ParseDataRow(grid, 1, line);
    EXPECT_EQ(grid.Height(1, 9), Km(10));
    EXPECT_TRUE(GuardsIntact(grid));

    // A grid without a block: nothing to write to (the sanitizer build catches a write).
    TerrainGrid empty;
    empty.cols = 10;
    empty.rows = 2;
    ParseDataRow(empty, 0, line);
    EXPECT_EQ(empty.heights, nullptr);
}

// Corner fields past the end of the header line read as blanks: here only lat1 (35 0) is
// there, so the latitude span is 35 degrees and the longitude span none. No row has a flag.
TEST_F(ElevationReader, CornerFieldsPastTheLineEndAreBlank) {
    const std::string header = HeaderLine(10, 3, kSheetCorners, "").substr(0, 33);
    const Result<TerrainGrid> grid = Load("cut-corners.mem", header + "\n");
    ASSERT_TRUE(grid) << grid.Failure().text;
    EXPECT_EQ(grid->cellSizeY, std::fabs((0 - 126000) * kMetresPerSecond / 3));
    EXPECT_EQ(grid->cellSizeX, grid->cellSizeY);
    EXPECT_EQ(grid->rowWithoutData, std::vector<bool>(3, true));
    for (std::size_t k = 0; k < 30; ++k) EXPECT_EQ(grid->heights[k], kNoHeightKm) << k;
}

// Each load makes a grid of its own; the caller decides which it keeps. Replacing one grid by
// another gives the first block back then, once, and the second when its holder ends.
TEST_F(ElevationReader, EachLoadMakesAGridOfItsOwn) {
    auto sheet = [](int cols, int rows, int height) {
        std::string text = HeaderLine(cols, rows, kSheetCorners, std::string(rows, '1')) + "\r\n";
        for (int j = 0; j < rows; ++j)
            text += DataLine(std::vector<int>(cols, height + j)) + "\r\n";
        return text;
    };
    {
        Result<TerrainGrid> first = Load("first.mem", sheet(12, 4, 10));
        Result<TerrainGrid> second = Load("second.mem", sheet(20, 6, 30));
        ASSERT_TRUE(first && second);
        ASSERT_EQ(takes, 2);
        EXPECT_TRUE(returned.empty());
        EXPECT_EQ(first->heights.get(), given[0]);
        EXPECT_EQ(first->Height(3, 11), Km(13));
        EXPECT_EQ(first->sourcePath, TempPath("first.mem"));

        TerrainGrid held = std::move(first.Value());
        held = std::move(second.Value());
        ASSERT_EQ(returned.size(), 1u);
        EXPECT_EQ(returned[0], given[0]);
        EXPECT_EQ(held.heights.get(), given[1]);
        EXPECT_EQ(held.cols, 20);
        EXPECT_EQ(held.rows, 6);
        EXPECT_EQ(held.Height(5, 19), Km(35));
        EXPECT_EQ(held.sourcePath, TempPath("second.mem"));
    }
    ASSERT_EQ(returned.size(), 2u);
    EXPECT_EQ(returned[1], given[1]);
}

// A grid the caller holds is never touched by a load that fails, whatever the failure; the
// fault says why in its exact words and names the file. A block taken for the failed attempt
// has gone back by then; the held one goes back once, when its holder ends.
TEST_F(ElevationReader, FailedLoadLeavesTheHeldGridAsItWas) {
    std::string goodText = HeaderLine(15, 5, kSheetCorners, "11111") + "\n";
    for (int j = 0; j < 5; ++j) goodText += DataLine(Ramp(15, 40 + 20 * j)) + "\n";
    const std::string good = TempPath("good.mem");
    WriteFile(good, goodText);
    const std::string nineColumns = TempPath("nine-columns.mem");
    WriteFile(nineColumns,
              HeaderLine(9, 5, kSheetCorners, "11111") + "\n" + DataLine({1, 2}) + "\n");
    const std::string noRows = TempPath("no-rows.mem");
    WriteFile(noRows, HeaderLine(15, 0, kSheetCorners, "") + "\n");
    const std::string empty = TempPath("empty.mem");
    WriteFile(empty, "");
    const std::string truncated = TempPath("truncated.mem");
    WriteFile(truncated, HeaderLine(20, 3, kSheetCorners, "111") + "\n" +
                             DataLine(std::vector<int>(20, 5)) + "\n");
    const std::string endless = TempPath("endless.mem");
    WriteFile(endless, HeaderLine(20, 3, kSheetCorners, "111") + std::string(kMaxFileLength, ' '));
    const std::string missing = TempPath("does-not-exist.mem");
    const std::string directory = ::testing::TempDir();
    const struct {
        const char* name;
        std::string path;
        FaultKind kind;
        std::string text;
    } attempts[] = {
        {"missing file", missing, FaultKind::CannotOpen,
         "cannot open: " + Reason(std::errc::no_such_file_or_directory)},
        {"nine columns", nineColumns, FaultKind::BadContent, "header rejected"},
        {"no rows", noRows, FaultKind::BadContent, "header rejected"},
        {"empty file", empty, FaultKind::BadContent, "header rejected"},
        {"truncated file", truncated, FaultKind::BadContent, "file ends before its last row"},
        {"header longer than any file", endless, FaultKind::TooLarge,
         "line longer than any elevation mesh file"},
        // Some systems refuse to open a directory, others to read it: either way in the
        // system's words (ElevationStream.FaultsSayWhy checks them where POSIX rules).
        {"a directory", directory, FaultKind::None, ""},
    };
    for (const auto& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        PoisonedBlocks::SetUp();
        void* heldBlock = nullptr;
        {
            Result<TerrainGrid> loaded = LoadElevationFile(good);
            ASSERT_TRUE(loaded) << loaded.Failure().text;
            const TerrainGrid held = std::move(loaded.Value());
            heldBlock = held.heights.get();
            const std::vector<float> heights(held.heights.get(),
                                             held.heights.get() + held.PointCount());
            const double cellSizeX = held.cellSizeX;
            const double cellSizeY = held.cellSizeY;
            const double halfWidth = held.halfWidth;
            const double halfDepth = held.halfDepth;

            const Result<TerrainGrid> failed = LoadElevationFile(attempt.path);
            ASSERT_FALSE(failed);
            if (attempt.kind != FaultKind::None) {
                EXPECT_EQ(failed.Failure().kind, attempt.kind);
                EXPECT_EQ(failed.Failure().text, attempt.text);
            } else {
                const Fault& fault = failed.Failure();
                EXPECT_TRUE(fault.kind == FaultKind::CannotOpen ||
                            fault.kind == FaultKind::CannotRead)
                    << fault.text;
                EXPECT_TRUE(fault.text.rfind("cannot open: ", 0) == 0 ||
                            fault.text.rfind("cannot read: ", 0) == 0)
                    << fault.text;
            }
            EXPECT_EQ(failed.Failure().path, attempt.path);

            EXPECT_EQ(held.heights.get(), heldBlock);
            EXPECT_EQ(held.cols, 15);
            EXPECT_EQ(held.rows, 5);
            EXPECT_TRUE(held.usable);
            EXPECT_EQ(held.sourcePath, good);
            EXPECT_EQ(held.cellSizeX, cellSizeX);
            EXPECT_EQ(held.cellSizeY, cellSizeY);
            EXPECT_EQ(held.halfWidth, halfWidth);
            EXPECT_EQ(held.halfDepth, halfDepth);
            EXPECT_EQ(
                std::vector<float>(held.heights.get(), held.heights.get() + held.PointCount()),
                heights);
            EXPECT_EQ(returned.size(), static_cast<std::size_t>(takes - 1));
        }
        ASSERT_EQ(returned.size(), static_cast<std::size_t>(takes));
        EXPECT_EQ(returned.back(), heldBlock);
    }
}

// Memory that cannot be had fails the load in its own words; the grid held from before stays,
// and later goes back to the source that gave it, not to the refusing one.
TEST_F(ElevationReader, RefusedMemoryFailsTheLoad) {
    const std::string path = TempPath("refused.mem");
    WriteFile(path, HeaderLine(10, 2, kSheetCorners, "11") + "\n" + DataLine(Ramp(10, 5)) + "\n" +
                        DataLine(Ramp(10, 6)) + "\n");
    static const GridBlockSource refusing{[](std::size_t) -> void* { return nullptr; },
                                          [](void*) { std::abort(); }};
    {
        Result<TerrainGrid> held = LoadElevationFile(path);
        ASSERT_TRUE(held) << held.Failure().text;
        SetGridBlockSource(&refusing);
        const Result<TerrainGrid> refused = LoadElevationFile(path);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.Failure().kind, FaultKind::NotEnoughMemory);
        EXPECT_EQ(refused.Failure().text, "not enough memory");
        EXPECT_EQ(refused.Failure().path, path);
        EXPECT_EQ(held->heights.get(), given[0]);
        EXPECT_EQ(held->Height(1, 9), Km(15));
        EXPECT_TRUE(returned.empty());
    }
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(returned[0], given[0]);
}

}  // namespace
