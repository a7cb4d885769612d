/*
 * Reads and writes the texts of the print fields. The two measures go through ReadFieldNumber with
 * their own limits and turn Blank into Refused, while ReadTiles splits its text at the first x and
 * reads each side as a whole number.
 */
#include "PrintMeasureText.h"

#include <algorithm>
#include <charconv>

#include "HalfWidth.h"
#include "PrintOptions.h"
#include "SettingsText.h"

FieldReading ReadPrintMeasure(std::string_view text) {
    FieldReading reading = ReadFieldNumber(text, kMinPrintMeasure, kMaxPrintMeasure, "mm");
    if (reading.kind == FieldReading::Kind::Blank) reading.kind = FieldReading::Kind::Refused;
    return reading;
}

std::string FormatPrintMeasure(double value) {
    char text[64];
    // Without a precision to_chars writes the shortest text that reads back as the same double,
    // which fits well within 64 characters.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

TilesReading ReadTiles(std::string_view typed) {
    std::string text;
    for (const char c : NumberFieldText(typed))
        if (c != ' ') text += c;
    // "×" in UTF-8, as the field shows it, reads as the x an input method might type.
    for (std::size_t at = text.find("\xC3\x97"); at != std::string::npos;
         at = text.find("\xC3\x97"))
        text.replace(at, 2, "x");
    TilesReading reading;
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return reading;
    const auto count = [&reading](std::string_view digits, int32_t& value) {
        // Nine digits at most hold an int32_t; more are beyond the limit anyway.
        if (digits.empty() ||
            std::find_if_not(digits.begin(), digits.end(), IsDigit) != digits.end())
            return false;
        // Leading zeros are dropped so that they don't count towards the nine digits: "007" gives
        // "7". For "000" the search finds nothing and the min keeps the last "0", which is then
        // raised to 1 and marked limited.
        const std::string_view significant =
            digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1));
        const int64_t number = significant.size() > 9 ? int64_t{kMaxTilesAcross} + 1
                                                      : std::stoll(std::string(significant));
        value = static_cast<int32_t>(std::clamp<int64_t>(number, 1, kMaxTilesAcross));
        if (value != number) reading.limited = true;
        return true;
    };
    // The split is at the first x, so "2x2x2" leaves "2x2" for the rows, which fails the digit
    // test.
    reading.read = count(std::string_view(text).substr(0, x), reading.cols) &&
                   count(std::string_view(text).substr(x + 1), reading.rows);
    // The columns may already have set cols and limited before the rows failed; a refused reading
    // goes back to its defaults.
    if (!reading.read) reading = TilesReading{};
    return reading;
}

std::string FormatTiles(int32_t cols, int32_t rows) {
    return std::to_string(cols) + " × " + std::to_string(rows);
}

FieldReading ReadTileGap(std::string_view text) {
    FieldReading reading = ReadFieldNumber(text, 0.0, kMaxTileGap, "mm");
    if (reading.kind == FieldReading::Kind::Blank) reading.kind = FieldReading::Kind::Refused;
    return reading;
}
