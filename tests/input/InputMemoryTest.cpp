// Loading inputs that cannot get memory must end in a fault that says so, never in a crash,
// whichever allocation of the whole load fails; and no input may make the reader take memory
// ahead for what it claims but does not hold (AllocationControl.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "AllocationControl.h"
#include "GsiTestFiles.h"
#include "TerrainGrid.h"
#include "TerrainInput.h"
#include "TileTestFiles.h"

namespace {

using InputMemory = ::testing::Test;

std::string Tile(const std::string& meshCode) {
    DemXmlParts parts;
    parts.meshCode = meshCode;
    parts.tuples = LandTuples(12, 10, 1);
    return DemXml(parts);
}

// Loads path with each of its allocations failing in turn: every one ends the load with
// NotEnoughMemory naming path; returns how many allocations the load took.
long FailEachAllocation(const std::string& path) {
    const std::vector<std::string> inputs{path};
    long granted = 0;
    for (;; ++granted) {
        FailAllocationAfter(granted, true);
        Fault fault;
        bool loaded = false;
        bool escaped = false;
        try {
            const Result<TerrainGrid> grid = LoadTerrainInputs(inputs);
            loaded = grid.Ok();
            fault = grid.Failure();
        } catch (const std::bad_alloc&) {
            escaped = true;
        }
        const bool failedOne = StopFailingAllocations();
        EXPECT_FALSE(escaped) << "the failure of allocation " << granted << " escaped the load";
        if (escaped || !failedOne) break;  // the load took fewer allocations than were granted
        EXPECT_FALSE(loaded) << "allocation " << granted;
        EXPECT_EQ(fault.kind, FaultKind::NotEnoughMemory) << "allocation " << granted;
        EXPECT_EQ(fault.text, "not enough memory") << "allocation " << granted;
        EXPECT_EQ(fault.path, path) << "allocation " << granted;
    }
    return granted;
}

TEST_F(InputMemory, EveryFailedAllocationIsNotEnoughMemory) {
    const std::string inner =
        ZipBytes({{"FG-GML-5238-74-00-DEM5A-20161001.xml", Tile("52387400")},
                  {"FG-GML-5238-74-01-DEM5A-20161001.xml", Tile("52387401")}});
    const std::string path = GsiTempPath("memory.zip");
    WriteBytes(path, ZipBytes({{"readme.txt", "出典：国土地理院 基盤地図情報\r\n"},
                               {"FG-GML-5238-74-DEM5A.zip", inner}}));
    const long granted = FailEachAllocation(path);
    const Result<TerrainGrid> grid = LoadTerrainInputs({path});
    ASSERT_TRUE(grid) << grid.Failure().text;
    EXPECT_GT(granted, 10);  // the load allocates: every one of those failed once above
    EXPECT_EQ(grid->cols, 8);
    EXPECT_EQ(grid->rows, 3);
}

// The same for products of two spacings joined: the coarser layer's room, its samples and the
// products' counts are taken too.
TEST_F(InputMemory, EveryFailedAllocationOfProductsJoinedIsNotEnoughMemory) {
    DemXmlParts coarse;
    coarse.type = "10mメッシュ（標高）";
    coarse.meshCode = "523874";  // the 3rd meshes' 2nd mesh, cells twice theirs each way
    coarse.cols = 20;
    coarse.rows = 15;
    coarse.tuples = LandTuples(300, 50, 0.5);
    const std::string path = GsiTempPath("products.zip");
    WriteBytes(path, ZipBytes({{"FG-GML-5238-74-00-DEM5A-20161001.xml", Tile("52387400")},
                               {"FG-GML-5238-74-DEM10B-20161001.xml", DemXml(coarse)}}));
    const long granted = FailEachAllocation(path);
    const Result<TerrainGrid> grid = LoadTerrainInputs({path});
    ASSERT_TRUE(grid) << grid.Failure().text;
    EXPECT_GT(granted, 10);
    EXPECT_EQ(grid->cols, 40);
    EXPECT_EQ(grid->rows, 30);
    EXPECT_EQ(grid->products.size(), 2u);
}

// The same for elevation tiles, in a zip and in a folder: the listing, the directory, the
// decoder's blocks, the mosaic's rows.
TEST_F(InputMemory, EveryFailedAllocationOfTilesIsNotEnoughMemory) {
    const std::vector<double> metres(256 * 256, 15.25);
    const std::string zip = GsiTempPath("tiles-memory.zip");
    WriteBytes(zip, ZipBytes({{"15/29000/12900.png", PngTile(metres)},
                              {"15/29000/12901.txt", TextTile(metres)}}));
    const std::string folder = GsiTempPath("tiles-memory");
    std::filesystem::create_directories(folder + "/15/29001");
    WriteBytes(folder + "/15/29001/12900.png", PngTile(metres));
    for (const std::string& path : {zip, folder}) {
        SCOPED_TRACE(path);
        const long granted = FailEachAllocation(path);
        const Result<TerrainGrid> grid = LoadTerrainInputs({path});
        ASSERT_TRUE(grid) << grid.Failure().text;
        EXPECT_GT(granted, 10);
        EXPECT_EQ(grid->cols, 256);
    }
}

// Tiles are read one at a time, each placed in the grid and dropped: what a load of eight
// holds beside its grid is what a load of two does, but for a few KB a tile.
TEST_F(InputMemory, TilesAreHeldOneAtATime) {
    auto peakFor = [](int count) {
        std::vector<std::pair<std::string, std::string>> members;
        for (int k = 0; k < count; ++k) {
            std::vector<double> metres(256 * 256);
            for (std::size_t p = 0; p < metres.size(); ++p) metres[p] = 100 + k + p % 97;
            members.push_back({"15/" + std::to_string(29000 + k) + "/12900.png", PngTile(metres)});
        }
        const std::string path = GsiTempPath("tiles" + std::to_string(count) + ".zip");
        WriteBytes(path, ZipBytes(members));
        TakePeakHeldBytes();
        const Result<TerrainGrid> grid = LoadTerrainInputs({path});
        const std::size_t peak = TakePeakHeldBytes();
        EXPECT_TRUE(grid) << grid.Failure().text;
        EXPECT_EQ(grid->cols, 256 * count);
        return peak;
    };
    const std::size_t two = peakFor(2);
    const std::size_t eight = peakFor(8);
    // Each tile is 256 KB of heights and 192 KB of pixels: held all at once, six more would
    // take 2.6 MB more. The archive read whole grows by what its six tiles pack to.
    EXPECT_LT(eight, two + (std::size_t{512} << 10)) << "2 tiles: " << two << " bytes";
}

// Writes value as four little-endian bytes at offset of bytes.
void PutU32(std::string& bytes, std::size_t offset, uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes[offset + k] = static_cast<char>(value >> (8 * k) & 0xFF);
}

// A member whose directory entries claim half a gigabyte though it holds a few bytes (as a
// damaged or hostile archive may) costs no more than the few bytes.
TEST_F(InputMemory, ClaimedSizesTakeNoMemoryAhead) {
    std::string zip = ZipBytes({{"readme.txt", "x"}, {"a.xml", Tile("52387400")}});
    constexpr uint32_t kClaimed = (uint32_t{1} << 29) + 1;
    ASSERT_EQ(zip.compare(0, 4, "PK\x03\x04"), 0);
    PutU32(zip, 22, kClaimed);  // the first member's local header: its unpacked size
    const std::size_t central = zip.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    PutU32(zip, central + 24, kClaimed);  // and its central directory entry
    const std::string path = GsiTempPath("claims.zip");
    WriteBytes(path, zip);
    TakeLargestAllocation();
    const Result<TerrainGrid> grid = LoadTerrainInputs({path});
    EXPECT_LT(TakeLargestAllocation(), std::size_t{100} << 20) << grid.Failure().text;
}

// Documents are read one at a time on one thread, each placed in the grid and dropped: what a
// join holds beside its grid (whose block is not counted here) is one document's, however many
// there are. On two threads it is a few documents', however many there are.
TEST_F(InputMemory, DocumentsAreHeldOneAtATime) {
    auto peakFor = [](int count, int workers) {
        std::vector<std::string> paths;
        for (int k = 0; k < count; ++k) {
            DemXmlParts parts;
            parts.meshCode = "523874" + std::to_string(k / 10) + std::to_string(k % 10);
            parts.cols = 225;
            parts.rows = 150;
            parts.tuples = LandTuples(225 * 150, 10 + k, 0.01);
            paths.push_back(GsiTempPath("tile" + std::to_string(k) + ".xml"));
            WriteBytes(paths.back(), DemXml(parts));
        }
        LoadOptions options;
        options.workers = workers;
        TakePeakHeldBytes();
        const Result<TerrainGrid> grid = LoadTerrainInputs(paths, options);
        const std::size_t peak = TakePeakHeldBytes();
        EXPECT_TRUE(grid) << grid.Failure().text;
        EXPECT_EQ(grid->cols, 225 * std::min(count, 10));
        return peak;
    };
    const std::size_t two = peakFor(2, 1);
    const std::size_t twenty = peakFor(20, 1);
    // Twenty documents of 33 750 heights (135 KB each as floats, 660 KB as text): held all at
    // once they would take 2.7 MB of heights more than two do.
    EXPECT_LT(twenty, two + (std::size_t{256} << 10)) << "2 tiles: " << two << " bytes";
    // On two threads, two documents are read at once, and the tiles of two more read ahead may
    // wait their turn, however many documents there are (held all at once, twenty would take
    // 16 MB).
    const std::size_t shared = peakFor(20, 2);
    EXPECT_LT(shared, 2 * two + 2 * 225 * 150 * sizeof(float) + (std::size_t{64} << 10))
        << "2 tiles on one thread: " << two;
}

}  // namespace
