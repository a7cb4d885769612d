/*
 * Pins the wording of byte counts: the largest binary unit, up to GiB, that divides the count
 * exactly, so 1536 stays in bytes and zero takes no unit.
 */
#include "ByteCount.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteCount, WholeUnitsOrBytes) {
    const struct {
        uint64_t bytes;
        const char* words;
    } cases[] = {
        {uint64_t{4} << 30, "4 GiB"},
        {uint64_t{512} << 20, "512 MiB"},
        {65536, "64 KiB"},
        {uint64_t{1} << 40, "1024 GiB"},
        {1536, "1536 bytes"},
        {1000, "1000 bytes"},
        {1, "1 byte"},
        {0, "0 bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(ByteCount(c.bytes), c.words);
}

}  // namespace
