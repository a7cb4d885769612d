#pragma once

#include <string>
#include <string_view>

#include "NumberField.h"

// The text of the preview's 許容誤差 field: the simplification's bound in metres
// (OutputOptions::maxErrorMetres), empty when the model is not simplified.

// The bound a field's text gives (ReadFieldNumber, "m" allowed after it): limited to
// kMinMaxErrorMetres..kMaxMaxErrorMetres as tarnquil-convert's --max-error is. A blank text
// (nothing, or spaces only) turns the bound off: a Number of 0.
FieldReading ReadTolerance(std::string_view text);

// The shortest text that reads back as value ("1", "0.5"); empty for 0 (no bound).
std::string FormatTolerance(double value);
