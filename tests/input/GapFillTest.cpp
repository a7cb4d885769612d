// What a DEM load makes of points without a height: the labels' meaning, and which gaps are
// filled from the ground around them, through the loading both fronts use.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "GsiTestFiles.h"
#include "TerrainGrid.h"
#include "TerrainInput.h"

namespace {

class GapFill : public ::testing::Test {
  protected:
    // Writes bytes to a file of this name and returns its path.
    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = GsiTempPath(name);
        WriteBytes(path, bytes);
        return path;
    }

    // Loads paths into grid, filling gaps or keeping them.
    void Load(const std::vector<std::string>& paths, bool keepGaps) {
        grid = TerrainGrid{};
        LoadOptions options;
        options.keepGaps = keepGaps;
        Result<TerrainGrid> loaded = LoadTerrainInputs(paths, options);
        ASSERT_TRUE(loaded) << loaded.Failure().text;
        ASSERT_TRUE(loaded->usable);
        grid = std::move(loaded.Value());
    }

    TerrainGrid grid;
};

struct Tuple {
    std::string label;
    double metres = 0.0;
};

// The tuples of a document's list, read here line by line as a check on the reader.
std::vector<Tuple> TuplesOf(const std::string& document) {
    std::vector<Tuple> tuples;
    std::size_t at = document.find("<gml:tupleList>");
    const std::size_t end = document.find("</gml:tupleList>");
    at = document.find('\n', at) + 1;
    while (at < end) {
        std::size_t lineEnd = document.find('\n', at);
        std::string line = document.substr(at, lineEnd - at);
        at = lineEnd + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t comma = line.find(',');
        Tuple tuple;
        tuple.label = line.substr(0, comma);
        const char* last = line.data() + line.size();
        EXPECT_EQ(std::from_chars(line.data() + comma + 1, last, tuple.metres).ptr, last) << line;
        tuples.push_back(tuple);
    }
    return tuples;
}

float Km(double metres) {
    return static_cast<float>(metres * 0.001);
}

// Compares every point of the grid with expected (row-major), reporting the first few that
// differ rather than one failure per point of a large grid.
void ExpectHeights(const TerrainGrid& grid, const std::vector<float>& expected) {
    ASSERT_EQ(expected.size(), grid.PointCount());
    int wrong = 0;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const float y = grid.heights[k];
        if (y == expected[k]) continue;
        if (++wrong <= 5) {
            ADD_FAILURE() << "column " << k % grid.cols << " row " << k / grid.cols << ": " << y
                          << ", expected " << expected[k];
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace

// In the DEM10B tile 3926-76 the only land is an island of 297 points labelled その他, in a sea
// of データなし that reaches the edge of the survey: the island keeps the file's heights, and
// nothing else has one, whether gaps are filled or kept.
TEST_F(GapFill, IslandLabelledOtherHasTheFilesHeights) {
    const std::string zip = ReadTestData("FG-GML-3926-76-DEM10B-20161001.zip");
    const std::vector<Tuple> tuples = TuplesOf(UnzipOnlyMember(zip));
    const std::size_t start = 639 * 1125 + 743;  // startPoint "743 639"
    std::vector<float> expected(1125 * 750, kNoHeightKm);
    int island = 0;
    for (std::size_t k = 0; k < tuples.size(); ++k) {
        ASSERT_TRUE(tuples[k].label == "その他" || tuples[k].label == "データなし") << k;
        if (tuples[k].label != "その他") continue;
        expected[start + k] = Km(tuples[k].metres);
        ++island;
    }
    ASSERT_EQ(island, 297);
    const std::string path = File("FG-GML-3926-76-DEM10B-20161001.zip", zip);
    for (const bool keepGaps : {false, true}) {
        SCOPED_TRACE(keepGaps ? "gaps kept" : "gaps filled");
        ASSERT_NO_FATAL_FAILURE(Load({path}, keepGaps));
        ASSERT_EQ(grid.cols, 1125);
        ASSERT_EQ(grid.rows, 750);
        ExpectHeights(grid, expected);
        float highest = 0.0f;
        for (const float h : expected) highest = std::max(highest, h);
        EXPECT_EQ(highest, Km(16.6));
    }
}

// The river of the DEM5A tile 5238-74-00: 302 内水面 points at -9999, crossing the tile from
// edge to edge, are filled, each within the heights of its own banks; every other point keeps
// the file's height, and no point is left at the sea marker. With gaps kept the river is a
// row of holes at the sea marker, as before.
TEST_F(GapFill, RiverIsFilledWithinItsBanks) {
    const std::string zip = ReadTestData("FG-GML-5238-74-00-DEM5A-river.zip");
    const std::vector<Tuple> tuples = TuplesOf(UnzipOnlyMember(zip));
    constexpr int kCols = 225;
    constexpr int kRows = 150;
    ASSERT_EQ(tuples.size(), std::size_t{kCols * kRows});
    std::vector<bool> river(tuples.size());
    std::vector<float> file(tuples.size());
    for (std::size_t k = 0; k < tuples.size(); ++k) {
        river[k] = tuples[k].label == "内水面" && tuples[k].metres == -9999.0;
        file[k] = river[k] ? kNoHeightKm : Km(tuples[k].metres);
    }
    ASSERT_EQ(std::count(river.begin(), river.end(), true), 302);

    const std::string path = File("river.zip", zip);
    ASSERT_NO_FATAL_FAILURE(Load({path}, true));
    ExpectHeights(grid, file);

    ASSERT_NO_FATAL_FAILURE(Load({path}, false));
    ASSERT_EQ(grid.cols, kCols);
    ASSERT_EQ(grid.rows, kRows);
    // Each stretch of river (4-connected) and the range of the heights on its banks.
    std::vector<int> stretch(tuples.size(), -1);
    std::vector<std::pair<float, float>> banks;
    for (std::size_t first = 0; first < river.size(); ++first) {
        if (!river[first] || stretch[first] >= 0) continue;
        const int id = static_cast<int>(banks.size());
        banks.push_back({1e30f, -1e30f});
        std::vector<std::size_t> stack{first};
        stretch[first] = id;
        while (!stack.empty()) {
            const std::size_t p = stack.back();
            stack.pop_back();
            const int c = static_cast<int>(p % kCols);
            const int r = static_cast<int>(p / kCols);
            const std::pair<int, int> steps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& [dc, dr] : steps) {
                if (c + dc < 0 || c + dc >= kCols || r + dr < 0 || r + dr >= kRows) continue;
                const std::size_t q = static_cast<std::size_t>((r + dr) * kCols + c + dc);
                if (!river[q]) {
                    banks[id].first = std::min(banks[id].first, file[q]);
                    banks[id].second = std::max(banks[id].second, file[q]);
                } else if (stretch[q] < 0) {
                    stretch[q] = id;
                    stack.push_back(q);
                }
            }
        }
    }
    int filled = 0;
    for (std::size_t k = 0; k < river.size(); ++k) {
        const float y = grid.heights[k];
        if (!river[k]) {
            ASSERT_EQ(y, file[k]) << k;
            continue;
        }
        EXPECT_NE(y, kNoHeightKm) << k;
        EXPECT_GE(y, banks[stretch[k]].first) << k;
        EXPECT_LE(y, banks[stretch[k]].second) << k;
        ++filled;
    }
    EXPECT_EQ(filled, 302);
}

namespace {

// A grid drawn as text, one string a row: '.' 地表面 with a height, 'o' その他 with a height,
// 'w' 内水面 at -9999, 'd' データなし, 'x' 地表面 at -9999, 's' 海水面. Its tuples, in order.
std::string TuplesOfMap(const std::vector<std::string>& map, int firstCol = 0, int firstRow = 0) {
    std::string text;
    for (std::size_t r = 0; r < map.size(); ++r) {
        for (std::size_t c = 0; c < map[r].size(); ++c) {
            const int metres =
                100 + 3 * (firstCol + static_cast<int>(c)) + 2 * (firstRow + static_cast<int>(r));
            switch (map[r][c]) {
                case '.':
                    text += "地表面," + std::to_string(metres) + ".00";
                    break;
                case 'o':
                    text += "その他," + std::to_string(metres) + ".00";
                    break;
                case 'w':
                    text += "内水面,-9999.";
                    break;
                case 'd':
                    text += "データなし,-9999.";
                    break;
                case 'x':
                    text += "地表面,-9999.";
                    break;
                case 's':
                    text += "海水面,-9999.";
                    break;
            }
            text += "\r\n";
        }
    }
    return text;
}

// Checks the loaded grid against a map of what it holds: 'h' the height the map's tuple gave,
// 'f' a height filled from around (not the sea marker), 's' no height as the sea, 'n' no
// height and no data (the sea marker, told from the sea by WithoutData).
void ExpectMap(const TerrainGrid& grid, const std::vector<std::string>& expected) {
    ASSERT_EQ(grid.rows, static_cast<int32_t>(expected.size()));
    ASSERT_EQ(grid.cols, static_cast<int32_t>(expected[0].size()));
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.cols; ++c) {
            const float y = grid.Height(r, c);
            EXPECT_EQ(grid.WithoutData(r, c), expected[r][c] == 'n') << c << "," << r;
            switch (expected[r][c]) {
                case 'h':
                    EXPECT_EQ(y, Km(100 + 3 * c + 2 * r)) << c << "," << r;
                    break;
                case 'f':
                    EXPECT_NE(y, kNoHeightKm) << c << "," << r;
                    EXPECT_GT(y, Km(99)) << c << "," << r;
                    break;
                default:
                    EXPECT_EQ(y, kNoHeightKm) << c << "," << r;
                    break;
            }
        }
    }
}

}  // namespace

// One document of 7 x 5 points per case: which gaps the load fills, and which stay holes.
TEST_F(GapFill, EnclosedGapsAreFilledAndOpenOnesStay) {
    const struct {
        const char* name;
        std::vector<std::string> map;
        std::vector<std::string> filled;  // with gaps filled
    } cases[] = {
        {"a lake of データなし inside land",
         {".......", "..dd...", ".ddd...", "..d....", "......."},
         {"hhhhhhh", "hhffhhh", "hfffhhh", "hhfhhhh", "hhhhhhh"}},
        {"-9999 under any label inside land",
         {".......", ".x.....", "....x..", "...xx..", "......."},
         {"hhhhhhh", "hfhhhhh", "hhhhfhh", "hhhffhh", "hhhhhhh"}},
        {"a データなし gap at the grid's edge",
         {"..ddd..", "...d...", ".......", "......d", "......."},
         {"hhnnnhh", "hhhnhhh", "hhhhhhh", "hhhhhhn", "hhhhhhh"}},
        {"a gap touching 海水面",
         {".......", ".ddd...", "...dss.", ".....s.", "......."},
         {"hhhhhhh", "hnnnhhh", "hhhnssh", "hhhhhsh", "hhhhhhh"}},
        {"内水面 reaching the edge and the sea",
         {"..w....", "..ww...", "...ww..", "....wss", "....w.."},
         {"hhfhhhh", "hhffhhh", "hhhffhh", "hhhhfss", "hhhhfhh"}},
        {"その他 is ground",
         {"ooo....", "o.o....", "ooo.s..", ".......", "......."},
         {"hhhhhhh", "hhhhhhh", "hhhhshh", "hhhhhhh", "hhhhhhh"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DemXmlParts parts;
        parts.cols = 7;
        parts.rows = 5;
        parts.tuples = TuplesOfMap(c.map);
        const std::string path = File("gaps.xml", DemXml(parts));
        ASSERT_NO_FATAL_FAILURE(Load({path}, false));
        ExpectMap(grid, c.filled);
        ASSERT_NO_FATAL_FAILURE(Load({path}, true));
        std::vector<std::string> kept = c.filled;
        for (std::string& row : kept) std::replace(row.begin(), row.end(), 'f', 'n');
        ExpectMap(grid, kept);
    }
}

// Nine tiles of 4 x 3 points, the middle one missing: no gap beside the missing tile is
// filled, and the missing tile is not made up from the ground around it, while gaps that
// tile edges between present tiles cross are filled like any other, and inland water always.
TEST_F(GapFill, JoinWithItsMiddleTileMissingKeepsTheHole) {
    // The joined grid, 12 x 9, row 0 in the north; '-' where the middle tile would be.
    const std::vector<std::string> map = {
        "............",  //
        "...dd.......",  // across the edge of the two northern tiles: enclosed
        ".....d......",  // beside the missing tile
        "...d----....",  // beside it too
        "....----w...",  // inland water beside it: filled all the same
        "....----....",  //
        "...d........",  // at the corner of three present tiles: enclosed
        "............",  //
        "............",  //
    };
    const std::vector<std::string> expected = {
        "hhhhhhhhhhhh",  //
        "hhhffhhhhhhh",  //
        "hhhhhnhhhhhh",  //
        "hhhnnnnnhhhh",  //
        "hhhhnnnnfhhh",  //
        "hhhhnnnnhhhh",  //
        "hhhfhhhhhhhh",  //
        "hhhhhhhhhhhh",  //
        "hhhhhhhhhhhh",  //
    };
    std::vector<std::string> paths;
    for (int tileRow = 0; tileRow < 3; ++tileRow) {      // from the north
        for (int tileCol = 0; tileCol < 3; ++tileCol) {  // from the west
            if (tileRow == 1 && tileCol == 1) continue;
            std::vector<std::string> tileMap;
            for (int r = 0; r < 3; ++r)
                tileMap.push_back(map[3 * tileRow + r].substr(4 * tileCol, 4));
            DemXmlParts parts;
            // The mesh code's row digit counts from the south.
            parts.meshCode = "523874" + std::to_string(2 - tileRow) + std::to_string(tileCol);
            parts.tuples = TuplesOfMap(tileMap, 4 * tileCol, 3 * tileRow);
            paths.push_back(File("tile-" + parts.meshCode + ".xml", DemXml(parts)));
        }
    }
    ASSERT_NO_FATAL_FAILURE(Load(paths, false));
    ExpectMap(grid, expected);
}

// A download of ground along rivers (InlandMosaicZip): its missing tile and the gap open to the
// grid's edge have no data, its sea has a height of none but is the sea, and the gap the ground
// encloses is filled; with gaps kept, that one has no data too.
TEST_F(GapFill, PointsWithoutDataAreToldFromTheSea) {
    const std::string path = File("FG-GML-5238-74-DEM5A.zip", InlandMosaicZip());
    for (const bool keepGaps : {false, true}) {
        SCOPED_TRACE(keepGaps ? "gaps kept" : "gaps filled");
        ASSERT_NO_FATAL_FAILURE(Load({path}, keepGaps));
        ASSERT_EQ(grid.cols, kInlandCols);
        ASSERT_EQ(grid.rows, kInlandRows);
        int withoutData = 0;
        for (int r = 0; r < grid.rows; ++r) {
            for (int c = 0; c < grid.cols; ++c) {
                const InlandPoint point = InlandPointAt(c, r);
                const bool none =
                    point == InlandPoint::NoData || (keepGaps && point == InlandPoint::Filled);
                withoutData += grid.WithoutData(r, c) ? 1 : 0;
                EXPECT_EQ(grid.WithoutData(r, c), none) << c << "," << r;
                const float y = grid.Height(r, c);
                if (none || point == InlandPoint::Sea) {
                    EXPECT_EQ(y, kNoHeightKm) << c << "," << r;
                } else if (point == InlandPoint::Ground) {
                    EXPECT_EQ(y, Km(InlandHeight(c, r))) << c << "," << r;
                } else {
                    EXPECT_GT(y, 0.069f) << c << "," << r;  // filled from the ground around it
                }
            }
        }
        EXPECT_EQ(withoutData, kInlandNoDataPoints + (keepGaps ? 9 : 0));
        // A bit a point of the grid, and nothing more.
        EXPECT_EQ(grid.noData.Bytes(), (grid.PointCount() + 63) / 64 * 8);
    }
}
