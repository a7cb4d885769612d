/*
 * Tests the mesh file generator from both ends: some tests pin the character columns of the text
 * it formats, and a round trip through the reader compares a loaded grid with the generated
 * heights point by point. The same MeshOptions go to GenerateHeights and to the formatting or
 * writing call, so a test can compute the expected heights again instead of keeping them. That
 * works because equal options give equal heights, which one of the tests asserts.
 */
#include "MeshGenerator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ElevationReader.h"
#include "MeshTestFiles.h"

namespace {

using MeshGenerator = PoisonedBlocks;

// The CR LF pairs are dropped, so "a\r\nb\r\n" gives "a" and "b". Text after the last pair is
// reported as a failure and not returned as a line.
std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

TEST_F(MeshGenerator, RecordLayout) {
    MeshOptions options;
    options.cols = 12;
    options.rows = 5;
    options.omittedRows = {3};
    const std::vector<int> heights = GenerateHeights(options);
    const std::vector<std::string> lines = SplitCrLf(FormatMeshFile(options, heights));
    ASSERT_EQ(lines.size(), 5u);  // header and four present rows
    const std::string& header = lines[0];
    EXPECT_EQ(header.size(), 1009u);
    EXPECT_EQ(header.substr(0, 6), "523950");
    EXPECT_EQ(header.substr(23, 6), " 12  5");
    EXPECT_EQ(header.substr(29, 28), kSheetCorners);
    EXPECT_EQ(header.substr(225, 6), "11101 ");
    EXPECT_EQ(header.find_first_not_of(' ', 231), std::string::npos);
    EXPECT_EQ(lines[1].substr(0, 9), "523950001");
    EXPECT_EQ(lines[3].substr(0, 9), "523950003");
    EXPECT_EQ(lines[4].substr(0, 9), "523950005");
    // Nine characters of mesh code and row number, then five for each height: 9 + 5 * 12 = 69.
    for (std::size_t k = 1; k < lines.size(); ++k) EXPECT_EQ(lines[k].size(), 9u + 5u * 12u);
}

// The flags start at column 225, so 999 of them end at 1224, past the 1009 characters that hold a
// small sheet's header.
TEST_F(MeshGenerator, HeaderGrowsToHoldEveryRowFlag) {
    MeshOptions options;
    options.cols = 10;
    options.rows = 999;
    const std::vector<std::string> lines =
        SplitCrLf(FormatMeshFile(options, GenerateHeights(options)));
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines[0].size(), 225u + 999u);
    EXPECT_EQ(lines[0].substr(225), std::string(999, '1'));
}

TEST_F(MeshGenerator, SeedsAndCoastChangeTheTerrain) {
    MeshOptions options;
    options.cols = 60;
    options.rows = 50;
    const std::vector<int> first = GenerateHeights(options);
    EXPECT_EQ(GenerateHeights(options), first);
    options.seed = 2;
    EXPECT_NE(GenerateHeights(options), first);
    options.coast = true;
    int sea = 0;
    int land = 0;
    int highest = 0;
    for (int h : GenerateHeights(options)) {
        // Heights are in tenths of a metre. Below -9000 only the sea marker -9999 may occur, and
        // land never lies below 0.
        if (h < -9000) {
            EXPECT_EQ(h, -9999);
            ++sea;
        } else {
            EXPECT_GE(h, 0);
            ++land;
            highest = std::max(highest, h);
        }
    }
    EXPECT_GT(sea, 60 * 50 / 20) << "some of the sheet is sea";
    EXPECT_GT(land, 60 * 50 / 2) << "most of the sheet is land";
    EXPECT_GT(highest, 1000) << "hills higher than 100 m";
}

TEST_F(MeshGenerator, RejectsWhatTheLayoutCannotHold) {
    const struct {
        const char* name;
        void (*change)(MeshOptions&);
    } cases[] = {
        {"no columns", [](MeshOptions& o) { o.cols = 0; }},
        {"1000 columns", [](MeshOptions& o) { o.cols = 1000; }},
        {"1000 rows", [](MeshOptions& o) { o.rows = 1000; }},
        {"negative degrees", [](MeshOptions& o) { o.lat1.degrees = -1; }},
        {"minutes of three digits", [](MeshOptions& o) { o.lon2.minutes = 100; }},
        {"short mesh code", [](MeshOptions& o) { o.meshCode = "5239"; }},
        {"omitted row outside", [](MeshOptions& o) { o.omittedRows = {200}; }},
    };
    // Each case changes one field of fresh default options, so that field alone can cause the
    // rejection.
    for (const auto& c : cases) {
        MeshOptions options;
        c.change(options);
        EXPECT_FALSE(CheckMeshOptions(options).empty()) << c.name;
        EXPECT_FALSE(WriteMeshFile(TempPath("rejected.mem"), options)) << c.name;
    }
    // Without this, a check that refused everything would pass the loop above.
    EXPECT_TRUE(CheckMeshOptions(MeshOptions{}).empty());
}

// What the generator writes, the reader reads back point for point, sea included; omitted
// rows come back as rows without data at the sea marker.
TEST_F(MeshGenerator, ReaderReadsBackEveryHeight) {
    MeshOptions options;
    options.cols = 999;
    options.rows = 40;
    options.coast = true;
    options.seed = 7;
    options.omittedRows = {0, 17};
    const std::string path = TempPath("generated.mem");
    ASSERT_TRUE(WriteMeshFile(path, options));
    const Result<TerrainGrid> grid = LoadElevationFile(path);
    ASSERT_TRUE(grid) << grid.Failure().text;
    ASSERT_EQ(grid->cols, 999);
    ASSERT_EQ(grid->rows, 40);
    const std::vector<int> heights = GenerateHeights(options);
    int sea = 0;
    for (int j = 0; j < 40; ++j) {
        const bool omitted = j == 0 || j == 17;
        EXPECT_EQ(grid->RowWithoutData(j), omitted) << "row " << j;
        for (int i = 0; i < 999; ++i) {
            // The heights run row by row and include the omitted rows, so row 18 starts at 18 *
            // 999 = 17982 whatever was left out.
            const int h = heights[j * 999 + i];
            const float y = omitted ? kNoHeightKm : Km(h);
            // Sea in omitted rows is not counted, as those rows read back as the marker in any
            // case and would prove nothing about the coast.
            sea += !omitted && h < -9000;
            ASSERT_EQ(grid->Height(j, i), y) << "column " << i << " row " << j;
        }
    }
    EXPECT_GT(sea, 0) << "the coast puts some sea in the rows that are there";
}

}  // namespace
