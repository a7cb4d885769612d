#include "PrintMeasureText.h"

#include <charconv>

#include "PrintOptions.h"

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
