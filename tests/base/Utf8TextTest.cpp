#include "Utf8Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Text, CompletePrefixNeverCutsACharacter) {
    const struct {
        const char* bytes;
        std::size_t complete;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"地図", 6},               // two whole three-byte characters
        {"地\xE5", 3},             // the first byte of 図
        {"地\xE5\x9B", 3},         // two of its three bytes
        {"a\xC3", 1},              // the first byte of a two-byte character
        {"a\xF0\x9F\x97", 1},      // three of four bytes
        {"a\xF0\x9F\x97\xBE", 5},  // all four
        {"a\x80", 2},              // a stray continuation byte is a whole one
        {"a\x80\x80\x80\x80", 5},  // however many
        {"a\xFF", 2},              // not UTF-8: whole
        {"\xE5\x9B\xB3\n", 4},
    };
    for (const auto& c : cases) EXPECT_EQ(CompleteUtf8Prefix(c.bytes), c.complete) << c.bytes;
}

}  // namespace
