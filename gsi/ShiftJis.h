#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Shift_JIS as Japanese Windows programs write it: code page 932 (Windows-31J), the encoding
// that older elevation downloads declare as "Shift_JIS".

// Whether an XML encoding name stands for this encoding: Shift_JIS, Shift-JIS, SJIS, MS_Kanji,
// csShiftJIS, Windows-31J, CP932, MS932 or x-sjis, in any case.
bool IsShiftJisName(std::string_view name);

// What a byte that starts a character means: its code point when it stands alone (0x00..0x7F
// as in ASCII, 0x80 as U+0080, 0xA1..0xDF half-width katakana U+FF61..U+FF9F), -2 when it is
// the first of two bytes (0x81..0x9F, 0xE0..0xFC), -1 when no character starts with it.
int32_t ShiftJisFirstByte(unsigned char byte);

// The code point of a two-byte character, or -1 when the pair is not a character of the code
// page (a trail byte outside 0x40..0xFC, 0x7F, or an unassigned pair).
int32_t ShiftJisPair(unsigned char lead, unsigned char trail);

// sjis in UTF-8, into utf8 (replacing what it held); false, with utf8 unspecified, when a byte
// starts no character or a two-byte character is cut short or not one of the code page.
bool ShiftJisToUtf8(std::string_view sjis, std::string& utf8);
