/*
 * Decodes code page 932 text to UTF-8 through a table with one row per lead byte and one column
 * per trail byte. ShiftJisFirstByte classifies a byte, and its answer -2 tells the caller to fetch
 * a second byte and pass both to ShiftJisPair. ShiftJisToUtf8 runs this over a whole string and
 * stops at the first byte or pair that is no character.
 */
#include "ShiftJis.h"

#include <cstddef>

namespace {

constexpr int kTrailFirst = 0x40;
constexpr int kTrailLast = 0xFC;
constexpr int kTrailCount = kTrailLast - kTrailFirst + 1;

// The lead bytes form two separate ranges, 31 and 29 values, which share one run of 60 rows.
constexpr int kLeadCount = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);

// The two-byte characters as code page 932 maps them: one row of kTrailCount per lead byte.
constexpr uint16_t kPairs[] = {
#include "Cp932Table.inc"
};
static_assert(sizeof kPairs / sizeof kPairs[0] == kLeadCount * kTrailCount,
              "one row per lead byte");

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (Lower(a[k]) != Lower(b[k])) return false;
    }
    return true;
}

}  // namespace

bool IsShiftJisName(std::string_view name) {
    for (std::string_view known : {"Shift_JIS", "Shift-JIS", "SJIS", "MS_Kanji", "csShiftJIS",
                                   "Windows-31J", "CP932", "MS932", "x-sjis"}) {
        if (SameNameIgnoringCase(name, known)) return true;
    }
    return false;
}

int32_t ShiftJisFirstByte(unsigned char byte) {
    if (byte <= 0x80) return byte;
    // The half-width katakana keep their order, so an offset is enough: 0xB1 gives U+FF71.
    if (byte >= 0xA1 && byte <= 0xDF) return 0xFF61 + (byte - 0xA1);
    if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) return -2;
    return -1;
}

int32_t ShiftJisPair(unsigned char lead, unsigned char trail) {
    int row = 0;
    if (lead >= 0x81 && lead <= 0x9F) {
        row = lead - 0x81;
    } else if (lead >= 0xE0 && lead <= 0xFC) {
        // Rows of the second range follow the 31 of the first: the pair 0xE0 0x40 is entry 31 *
        // 189 + 0 = 5859.
        row = (0x9F - 0x81 + 1) + (lead - 0xE0);
    } else {
        return -1;
    }
    if (trail < kTrailFirst || trail > kTrailLast) return -1;
    const uint16_t point = kPairs[row * kTrailCount + (trail - kTrailFirst)];
    // A zero entry marks a pair without a character.
    return point ? point : -1;
}

bool ShiftJisToUtf8(std::string_view sjis, std::string& utf8) {
    utf8.clear();
    for (std::size_t k = 0; k < sjis.size(); ++k) {
        const auto byte = static_cast<unsigned char>(sjis[k]);
        int32_t point = ShiftJisFirstByte(byte);
        if (point == -2) {
            // The trail byte is consumed here, since it can have the value of an ASCII character
            // and must not be read as one.
            if (++k == sjis.size()) return false;
            point = ShiftJisPair(byte, static_cast<unsigned char>(sjis[k]));
        }
        if (point < 0) return false;
        const auto p = static_cast<uint32_t>(point);  // at most U+FFFF: the code page's range
        if (p < 0x80) {
            utf8 += static_cast<char>(p);
        } else if (p < 0x800) {
            utf8 += static_cast<char>(0xC0 | p >> 6);
            utf8 += static_cast<char>(0x80 | (p & 0x3F));
        } else {
            // Table entries are 16 bits wide, so three bytes are the longest form needed: U+FF71
            // becomes EF BD B1.
            utf8 += static_cast<char>(0xE0 | p >> 12);
            utf8 += static_cast<char>(0x80 | (p >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (p & 0x3F));
        }
    }
    return true;
}
