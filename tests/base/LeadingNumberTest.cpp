/*
 * Pins how a number at the start of a text is read, first as a whole value and then for the step
 * that passes over blanks and a sign. Text without a leading number gives 0, and what follows the
 * digits is ignored.
 */
#include "LeadingNumber.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <string_view>

// Values beyond int stop at the nearer limit instead of wrapping: 2147483648, one past INT_MAX,
// still gives INT_MAX.
TEST(LeadingNumber, LeadingIntReadsAsAtoiDoes) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {" 80", 80},
        {"\t 42x", 42},
        {"-7", -7},
        {"+15", 15},
        {"  -", 0},
        {"12abc", 12},
        {"0010", 10},
        {"3.9", 3},
        {"- 5", 0},
        {" 1 2", 1},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN},
        {"99999999999999999999999999999", INT_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(LeadingInt(c.text), c.value) << "'" << c.text << "'";
}

// Every C-locale blank is skipped before a number and nothing else is; a sign is taken once.
TEST(LeadingNumber, SkipsTheCLocaleBlanksAndOneSign) {
    const struct {
        const char* text;
        std::size_t stop;  // where the first digit (or other character) was left
        bool negative;
    } cases[] = {
        {" \t\n\v\f\r7", 6, false},
        {"-7", 1, true},
        {"+7", 1, false},
        {"--7", 1, true},
        {"\x01"
         "7",
         0, false},
        {"\xA0"
         "7",
         0, false},
        {"   ", 3, false},
        {"", 0, false},
        {" - 7", 2, true},
    };
    // The call moves p itself, so the stop is measured after it. For " - 7" it passes the blank
    // and the sign and stops at 2, on the second blank.
    for (const auto& c : cases) {
        const std::string_view text(c.text);
        const char* p = text.data();
        EXPECT_EQ(SkipBlanksAndSign(p, text.data() + text.size()), c.negative) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(p - text.data()), c.stop) << c.text;
    }
}
