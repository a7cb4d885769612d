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
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::pair<int32_t, int32_t> ReadTiles(std::string_view typed,
                                      std::pair<int32_t, int32_t> previous) {
    std::string text = HalfWidthText(std::string(typed));
    // "×" in UTF-8, as the field shows it, reads as the x an input method might type.
    for (std::size_t at = text.find("\xC3\x97"); at != std::string::npos;
         at = text.find("\xC3\x97"))
        text.replace(at, 2, "x");
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return previous;
    const std::string_view cols = std::string_view(text).substr(0, x);
    const std::string_view rows = std::string_view(text).substr(x + 1);
    if (std::none_of(cols.begin(), cols.end(), IsDigit) ||
        std::none_of(rows.begin(), rows.end(), IsDigit)) {
        return previous;
    }
    return {std::clamp(LeadingInt(cols), 1, static_cast<int>(kMaxTilesAcross)),
            std::clamp(LeadingInt(rows), 1, static_cast<int>(kMaxTilesAcross))};
}

std::string FormatTiles(int32_t cols, int32_t rows) {
    return std::to_string(cols) + " × " + std::to_string(rows);
}

FieldReading ReadTileGap(std::string_view text) {
    FieldReading reading = ReadFieldNumber(text, 0.0, kMaxTileGap, "mm");
    if (reading.kind == FieldReading::Kind::Blank) reading.kind = FieldReading::Kind::Refused;
    return reading;
}
