#include "BlockMemory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

// Every byte of a block reads zero, and every byte can be written (the sanitizer build
// catches a block shorter than asked for).
void ExpectZeroedAndWritable(std::size_t bytes) {
    unsigned char* block = static_cast<unsigned char*>(TakeZeroedBlock(bytes));
    ASSERT_NE(block, nullptr) << bytes;
    std::size_t nonZero = 0;
    for (std::size_t k = 0; k < bytes; ++k) nonZero += block[k] != 0;
    EXPECT_EQ(nonZero, 0u) << bytes;
    std::memset(block, 0xA5, bytes);
    EXPECT_EQ(block[bytes - 1], 0xA5);
    GiveZeroedBlock(block);
}

// Sizes around the 4 MiB from which blocks are offered for huge pages, and the largest grid
// (1001 x 1001 records of 32 bytes), whose size is not a multiple of a huge page.
TEST(BlockMemory, SmallAndLargeBlocksAreZeroFilled) {
    for (std::size_t bytes : {std::size_t{32}, std::size_t{4} << 20, (std::size_t{4} << 20) - 1,
                              std::size_t{1001} * 1001 * 32}) {
        ExpectZeroedAndWritable(bytes);
    }
}

// A freed block written full comes back from the heap: it must be cleared again.
TEST(BlockMemory, ReusedMemoryComesBackZeroed) {
    for (int round = 0; round < 3; ++round) ExpectZeroedAndWritable(std::size_t{6} << 20);
}

}  // namespace
