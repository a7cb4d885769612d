#include "BlockMemory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// A block holds every byte asked for and is aligned for any number type: every byte is
// written with a pattern that depends on its place and read back (the sanitizer build also
// catches a block shorter than asked for). Blocks are not cleared; the grid's readers set
// every height they hand out.
void ExpectWholeAndWritable(std::size_t bytes) {
    unsigned char* block = static_cast<unsigned char*>(TakeBlock(bytes));
    ASSERT_NE(block, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u) << bytes;
    for (std::size_t k = 0; k < bytes; ++k) block[k] = static_cast<unsigned char>(k * 7 + 1);
    std::size_t wrong = 0;
    for (std::size_t k = 0; k < bytes; ++k)
        wrong += block[k] != static_cast<unsigned char>(k * 7 + 1);
    EXPECT_EQ(wrong, 0u) << bytes;
    GiveBlock(block);
}

// Sizes around the 4 MiB from which blocks are offered for huge pages, the largest mesh-file
// grid (999 x 999 heights), whose size is not a multiple of a huge page, and an empty block,
// which is still a block.
TEST(BlockMemory, SmallAndLargeBlocksHoldEveryByte) {
    for (std::size_t bytes :
         {std::size_t{1}, std::size_t{4}, std::size_t{4} << 20, (std::size_t{4} << 20) - 1,
          (std::size_t{4} << 20) + 1, std::size_t{999} * 999 * sizeof(float)}) {
        ExpectWholeAndWritable(bytes);
    }
    void* empty = TakeBlock(0);
    EXPECT_NE(empty, nullptr);
    GiveBlock(empty);
}

// A freed block written full comes back from the heap: taken again, it must again hold every
// byte asked for.
TEST(BlockMemory, ReusedMemoryComesBackWhole) {
    for (int round = 0; round < 3; ++round) ExpectWholeAndWritable(std::size_t{6} << 20);
}

}  // namespace
