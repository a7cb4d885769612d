/*
 * Converts between a typed measure and its number; writing does not depend on the locale.
 */
#include "PrintMeasureText.h"

#include <algorithm>
#include <charconv>

#include "PrintOptions.h"
#include "SettingsText.h"

double ReadPrintMeasure(std::string_view text, double previous) {
    if (std::none_of(text.begin(), text.end(), IsDigit)) return previous;
    return std::clamp(LeadingDecimal(text), kMinPrintMeasure, kMaxPrintMeasure);
}

std::string FormatPrintMeasure(double value) {
    char text[64];
    // The shortest form of a double always fits 64 characters.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}
