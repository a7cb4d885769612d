#pragma once

#include <string>
#include <string_view>

// One rule for every number field of the preview (範囲（度）, STL 印刷サイズ, STL 台の厚さ,
// 許容誤差): a Japanese input method's forms read as what they mean, a text that is not a number
// is refused rather than read in part, and a number beyond the field's limits is brought
// within them and said so.

// text as the fields read it: full-width digits, signs, full stops, commas and spaces as
// their ASCII forms (HalfWidthText), the ideographic comma "、" as ",", and no blanks (ASCII
// or ideographic) before or after.
std::string NumberFieldText(std::string_view text);

// What a field's text says.
struct FieldReading {
    enum class Kind {
        Number,   // value holds it
        Blank,    // nothing but blanks
        Refused,  // not one decimal number (with the field's unit after it, if any)
    };
    Kind kind = Kind::Refused;
    double value = 0.0;    // Number: within the limits
    bool limited = false;  // Number: the number typed lay beyond the limits; value is the nearer
};

// Reads text (NumberFieldText) as one decimal number, optionally signed, with "." as the
// decimal point (no exponent, no decimal comma: "0,5" and "1e3" are refused), followed by
// nothing but unit (e.g. "mm"; blanks allowed before it), and limits it to low..high.
FieldReading ReadFieldNumber(std::string_view text, double low, double high,
                             std::string_view unit = {});
