/*
 * Converts the bound between text and number, with blank and 0 standing for each other in both
 * directions.
 */
#include "ToleranceText.h"

#include <charconv>

#include "MaxErrorLimits.h"

FieldReading ReadTolerance(std::string_view text) {
    FieldReading reading = ReadFieldNumber(text, kMinMaxErrorMetres, kMaxMaxErrorMetres, "m");
    if (reading.kind == FieldReading::Kind::Blank) {
        reading.kind = FieldReading::Kind::Number;
        reading.value = 0.0;
    }
    return reading;
}

std::string FormatTolerance(double value) {
    // Written as a negation so that NaN, too, gives empty text.
    if (!(value > 0.0)) return std::string();
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}
