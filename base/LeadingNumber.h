#pragma once

#include <string_view>

// The rules by which a number is found at the start of a text, as the C run-time's atoi and
// atof find it, without the C locale's help. The mesh file's header fields and the dialog's
// texts are both read by them.

// The C locale's isspace: blank, tab, line feed, vertical tab, form feed, carriage return.
inline bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Moves p past the blanks and the optional sign that may stand before a number, never past
// end; returns whether the sign was a minus.
bool SkipBlanksAndSign(const char*& p, const char* end);

// The leading integer of text: leading blanks skipped, an optional sign, then digits up to
// the first other character; 0 when there are none. Values beyond the int range clamp to it.
int LeadingInt(std::string_view text);
