/*
 * Parses integers by hand: the sign helper moves the caller's pointer to the first digit, and the
 * digit loop goes on from there.
 */
#include "LeadingNumber.h"

#include <algorithm>
#include <climits>

bool SkipBlanksAndSign(const char*& p, const char* end) {
    while (p != end && IsBlank(*p)) ++p;
    if (p == end || (*p != '+' && *p != '-')) return false;
    return *p++ == '-';
}

int LeadingInt(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = SkipBlanksAndSign(p, end);
    long long value = 0;
    for (; p != end && IsDigit(*p); ++p) {
        // Stop growing once past the int range; the result clamps below.
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (*p - '0');
    }
    // value is at most 21474836489 here (2147483648 * 10 + 9), so neither the loop nor the
    // negation overflows.
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}
