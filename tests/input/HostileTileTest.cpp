// Tile sets made to cost far more than they hold: a zip of more tiny members than any download,
// more tiles than a grid may hold, tiles far apart at the deepest zoom, a tile that unpacks to
// hundreds of megabytes. Each is refused by
// their names, before any tile is decoded or any grid made, in a fraction of a second and a
// few MB beyond the input's own bytes, measured as the process's peak resident memory (Linux).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "GsiTestFiles.h"
#include "ResidentMemory.h"
#include "TerrainInput.h"

namespace {

constexpr long kMiB = 1 << 20;

struct Cost {
    Fault fault;
    double seconds = 0;
    long peakBytes = 0;  // above what was resident before
};

Cost Load(const std::string& path) {
    Cost cost;
    TakePeakResident();
    const long before = Resident();
    const auto start = std::chrono::steady_clock::now();
    const Result<TerrainGrid> grid = LoadTerrainInputs({path});
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.peakBytes = TakePeakResident() - before;
    cost.fault = grid ? Fault{} : grid.Failure();
    return cost;
}

// 140 000 empty members and a tile, 12 MB: as a tile zip (the tile first) and as a DEM zip (the
// tile last), refused by the members counted in the directory before libzip reads it.
TEST(HostileTiles, TooManyMembersAreRefusedBeforeTheDirectoryIsRead) {
    const std::string tile = "\x89PNG not decoded";
    for (const bool tileFirst : {true, false}) {
        SCOPED_TRACE(tileFirst ? "tiles" : "DEM");
        const std::string path = GsiTempPath("members.zip");
        const std::string zip = tileFirst
                                    ? ManyMemberZip(140000, "readme.txt", "x", "15/1/2.png", tile)
                                    : ManyMemberZip(140000, "15/1/2.png", tile);
        WriteBytes(path, zip);
        const Cost cost = Load(path);
        EXPECT_EQ(cost.fault.kind, FaultKind::TooLarge);
        EXPECT_EQ(cost.fault.text, "holds more than 131072 members, more than any download");
        EXPECT_EQ(cost.fault.path, path);
        EXPECT_LT(cost.seconds, 2.0);
        // The archive read whole (its string doubling as it grows, the sanitizer build holding
        // what it frees a while), and no directory of libzip's beside it, which would take about
        // 200 bytes a member: 28 MB.
        EXPECT_LT(cost.peakBytes, 3 * static_cast<long>(zip.size()) + 8 * kMiB);
    }
}

// 1600 tiles of a few bytes each, named as a block of 40 x 40: their grid would hold 105
// million points, refused before a single tile is read (they would each be refused as PNGs).
// Two tiles at the deepest zoom on either side of Japan: a grid of 10^15 points.
TEST(HostileTiles, SetsBeyondTheGridAreRefusedByTheirNames) {
    std::vector<std::pair<std::string, std::string>> members;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            members.push_back(
                {"15/" + std::to_string(29000 + x) + "/" + std::to_string(12900 + y) + ".png",
                 "\x89PNG"});
    const std::string block = GsiTempPath("block.zip");
    WriteBytes(block, ZipBytes(members));
    const std::string far = GsiTempPath("far.zip");
    WriteBytes(
        far, ZipBytes({{"18/230000/100000.png", "\x89PNG"}, {"18/235000/105000.png", "\x89PNG"}}));
    const struct {
        std::string path;
        std::string text;
    } cases[] = {
        {block, "the 1600 tiles make a grid of 10240x"},
        {far, "the tiles lie too far apart to join: " + far + ": 18/230000/100000.png and " + far +
                  ": 18/235000/105000.png span 5001x5001 tiles, more than 4 times the 2 given; "
                  "convert the tiles apart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Cost cost = Load(c.path);
        EXPECT_EQ(cost.fault.kind, FaultKind::TooLarge);
        EXPECT_EQ(cost.fault.text.rfind(c.text, 0), 0u) << cost.fault.text;
        EXPECT_EQ(cost.fault.path, c.path);
        EXPECT_LT(cost.seconds, 1.0);
        EXPECT_LT(cost.peakBytes, 8 * kMiB);
    }
}

// A member of a tile zip unpacking to 64 MiB of zeros or blanks from 64 KB, its size told truly
// or as 1000 bytes: refused once the reader holds more than a tile may, the member named,
// before the rest is unpacked or any more memory is taken (the whole would be 64 MiB).
TEST(HostileTiles, TilesUnpackingBeyondATilesSizeAreRefusedAsTheyUnpack) {
    constexpr uint64_t kUnpacked = uint64_t{64} << 20;
    const struct {
        const char* name;
        std::string head;
        char fill;
        bool lies;
    } cases[] = {
        {"15/29000/12900.png", "\x89PNG\r\n\x1a\n", '\0', false},
        {"15/29000/12900.txt", "1,2", ' ', false},
        {"15/29000/12900.png", "\x89PNG\r\n\x1a\n", '\0', true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.lies ? ", its size a lie" : ""));
        GeneratedMember member;
        member.name = c.name;
        member.head = c.head;
        member.fill = c.fill;
        member.fillBytes = kUnpacked;
        std::string zip = GeneratedZip({member});
        ASSERT_LT(zip.size(), std::size_t{2} << 20);
        if (c.lies) {
            // The unpacked size in the local header (at 22) and in the directory (at 24).
            const std::string small("\xe8\x03\0\0", 4);
            zip.replace(zip.find("PK\x03\x04") + 22, 4, small);
            zip.replace(zip.find("PK\x01\x02") + 24, 4, small);
        }
        const std::string path = GsiTempPath("unpacking.zip");
        WriteBytes(path, zip);
        const Cost cost = Load(path);
        EXPECT_EQ(cost.fault.path, path);
        EXPECT_EQ(cost.fault.kind, FaultKind::TooLarge);
        EXPECT_EQ(cost.fault.text, std::string(c.name) + ": unpacks to more than 4 MiB");
        EXPECT_LT(cost.seconds, 0.5);
        EXPECT_LT(cost.peakBytes, 16 * kMiB);
    }
}

}  // namespace
