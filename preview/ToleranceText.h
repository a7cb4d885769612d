#pragma once

#include <string>
#include <string_view>

// The text of the preview's 許容誤差 field: the simplification's bound in metres
// (OutputOptions::maxErrorMetres), empty when the model is not simplified.

// The bound a field's text gives, 0 for none. Full-width digits and full stops read as their
// ASCII forms (a Japanese input method types them), and so does the full-width space. A blank
// text (nothing, or spaces only) turns the bound off (0); otherwise the leading decimal
// number (LeadingDecimal), limited to kMinMaxErrorMetres..kMaxMaxErrorMetres as
// tarnquil-convert's --max-error is; a text without a digit keeps previous.
double ReadTolerance(std::string_view text, double previous);

// The shortest text that reads back as value ("1", "0.5"); empty for 0 (no bound).
std::string FormatTolerance(double value);
