/*
 * Pins when a count is worded in millions: only for a nonzero exact multiple, so 1'500'000 keeps
 * all its digits.
 */
#include "CountWords.h"

#include <gtest/gtest.h>

namespace {

TEST(MillionCount, WholeMillionsOrDigits) {
    const struct {
        uint64_t count;
        const char* words;
    } cases[] = {
        {100'000'000, "100 million"},
        {1'000'000, "1 million"},
        {1'500'000, "1500000"},
        {999'999, "999999"},
        {0, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(MillionCount(c.count), c.words);
}

}  // namespace
