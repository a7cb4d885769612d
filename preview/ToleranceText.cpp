/*
 * Converts the tolerance between typed text and metres, zero pairing with empty text.
 */
#include "ToleranceText.h"

#include <algorithm>
#include <charconv>

#include "HalfWidth.h"
#include "LeadingNumber.h"
#include "MaxErrorLimits.h"
#include "SettingsText.h"

double ReadTolerance(std::string_view text, double previous) {
    const std::string number = HalfWidthText(text);
    // Blank text has to be caught before the digit test, which would return previous for it.
    if (number.find_first_not_of(" \t") == std::string::npos) return 0.0;
    if (std::none_of(number.begin(), number.end(), IsDigit)) return previous;
    return std::clamp(LeadingDecimal(number), kMinMaxErrorMetres, kMaxMaxErrorMetres);
}

std::string FormatTolerance(double value) {
    // NaN fails this comparison too and gives empty text.
    if (!(value > 0.0)) return std::string();
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}
