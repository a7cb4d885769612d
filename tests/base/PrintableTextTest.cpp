#include "PrintableText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintableText, EscapesControlsAndInvalidBytesOnly) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"5mメッシュ（標高）", "5mメッシュ（標高）"},
        {"C:\\地図\\a b.zip", "C:\\地図\\a b.zip"},
        {"", ""},
        // C0: an escape sequence that would clear the screen, line breaks, tab, NUL.
        {"a\x1B[2Jb", "a\\u001B[2Jb"},
        {"a\r\nb\tc", "a\\u000D\\u000Ab\\u0009c"},
        {std::string("x\0y", 3), "x\\u0000y"},
        // DEL and C1 (in UTF-8: C2 80 .. C2 9F): CSI, NEL, and the first and last of them.
        {"\x7F", "\\u007F"},
        {"52\xC2\x9B"
         "2J",
         "52\\u009B2J"},
        {"a\xC2\x85"
         "b",
         "a\\u0085b"},
        {"\xC2\x80\xC2\x9F\xC2\xA0", "\\u0080\\u009F\xC2\xA0"},
        // Bytes of no character: Latin-1 C1 bytes alone, a stray continuation, a lead byte
        // cut short at the end, an overlong "/", a surrogate, beyond U+10FFFF, 0xFF.
        {"\x9B\x85", "\\x9B\\x85"},
        {"\x80"
         "a",
         "\\x80a"},
        {"a\xE3\x81", "a\\xE3\\x81"},
        {"\xC0\xAF", "\\xC0\\xAF"},
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"\xFF"
         "z",
         "\\xFFz"},
        // Four-byte characters stay.
        {"\xF0\x9F\x97\xBB", "\xF0\x9F\x97\xBB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintableText(c.text), c.shown) << c.shown;
        EXPECT_EQ(PrintableText(c.shown), c.shown) << "its own printable form: " << c.shown;
    }
}

}  // namespace
