#pragma once

#include <string>
#include <string_view>

// The texts of the preview's two STL fields (print size and base, millimetres).

// The measure a field's text gives: its leading decimal number (LeadingDecimal), limited to
// kMinPrintMeasure..kMaxPrintMeasure as tarnquil-convert's --print-size and --base are; a
// text without a digit keeps previous.
double ReadPrintMeasure(std::string_view text, double previous);

// The shortest text that reads back as value: "150", "2", "0.5", "12.25".
std::string FormatPrintMeasure(double value);
