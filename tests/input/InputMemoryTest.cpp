// Loading inputs that cannot get memory must end in a fault that says so, never in a crash;
// and no input may make the reader take memory ahead for what it claims but does not hold.
// The allocation functions of this test program are replaced by ones that count, and that can
// be told to fail, so that each allocation of a whole load can be made to fail in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "GsiTestFiles.h"
#include "TerrainGrid.h"
#include "TerrainInput.h"

namespace {

// Allocations still granted before the next one fails, alone: memory runs out for it, and
// is there again for what the reader then does. Negative: never fail.
long allocationsLeft = -1;
// The largest single allocation since it was last set to 0.
std::size_t largestAllocation = 0;

}  // namespace

void* operator new(std::size_t size) {
    if (allocationsLeft == 0) {
        allocationsLeft = -1;
        throw std::bad_alloc();
    }
    if (allocationsLeft > 0) --allocationsLeft;
    largestAllocation = std::max(largestAllocation, size);
    if (void* block = std::malloc(size > 0 ? size : 1)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

class InputMemory : public FreshDemGrid {};

std::string Tile(const std::string& meshCode) {
    DemXmlParts parts;
    parts.meshCode = meshCode;
    parts.tuples = LandTuples(12, 10, 1);
    return DemXml(parts);
}

TEST_F(InputMemory, EveryFailedAllocationIsNotEnoughMemory) {
    const std::string inner =
        ZipBytes({{"FG-GML-5238-74-00-DEM5A-20161001.xml", Tile("52387400")},
                  {"FG-GML-5238-74-01-DEM5A-20161001.xml", Tile("52387401")}});
    const std::string path = GsiTempPath("memory.zip");
    WriteBytes(path, ZipBytes({{"readme.txt", "出典：国土地理院 基盤地図情報\r\n"},
                               {"FG-GML-5238-74-DEM5A.zip", inner}}));
    const std::vector<std::string> inputs{path};
    long granted = 0;
    for (;; ++granted) {
        allocationsLeft = granted;
        InputFault fault;
        bool escaped = false;
        try {
            fault = LoadTerrainInputs(inputs);
        } catch (const std::bad_alloc&) {
            escaped = true;
        }
        const bool failedOne = allocationsLeft == -1;
        allocationsLeft = -1;
        ASSERT_FALSE(escaped) << "the failure of allocation " << granted << " escaped the load";
        if (!failedOne) break;  // the whole load took fewer allocations than were granted
        EXPECT_EQ(fault.reason, "not enough memory") << "allocation " << granted;
        EXPECT_EQ(fault.path, path) << "allocation " << granted;
        EXPECT_EQ(terrainGrid.loaded, 0) << "allocation " << granted;
        ReleaseGrid();
    }
    EXPECT_EQ(LoadTerrainInputs({path}).reason, "");
    EXPECT_GT(granted, 10);  // the load allocates: every one of those failed once above
    EXPECT_EQ(terrainGrid.loaded, -1);
    EXPECT_EQ(terrainGrid.cols, 8);
    EXPECT_EQ(terrainGrid.rows, 3);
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
    largestAllocation = 0;
    const InputFault fault = LoadTerrainInputs({path});
    EXPECT_LT(largestAllocation, std::size_t{100} << 20) << fault.reason;
}

}  // namespace
