#pragma once

#include <string>
#include <string_view>

#include "NumberField.h"

// The texts of the preview's two STL fields (print size and base, millimetres).

// The measure a field's text gives (ReadFieldNumber, "mm" allowed after it): limited to
// kMinPrintMeasure..kMaxPrintMeasure as tarnquil-convert's --print-size and --base are; a
// blank text is refused as any other that is not a number.
FieldReading ReadPrintMeasure(std::string_view text);

// The shortest text that reads back as value: "150", "2", "0.5", "12.25".
std::string FormatPrintMeasure(double value);
