/*
 * Turns the text of a number field into a number. ReadFieldNumber first passes the text through
 * NumberFieldText, which folds and trims it, then parses, checks what follows the digits, and
 * clamps. A reading starts as Refused, so each early return after the blank test refuses.
 */
#include "NumberField.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "HalfWidth.h"

std::string NumberFieldText(std::string_view text) {
    std::string folded = HalfWidthText(text);
    for (std::size_t at = folded.find("\u3001"); at != std::string::npos;
         at = folded.find("\u3001", at + 1)) {
        folded.replace(at, 3, ",");
    }
    const std::size_t first = folded.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const std::size_t last = folded.find_last_not_of(" \t");
    return folded.substr(first, last - first + 1);
}

FieldReading ReadFieldNumber(std::string_view text, double low, double high,
                             std::string_view unit) {
    FieldReading reading;
    const std::string number = NumberFieldText(text);
    if (number.empty()) {
        reading.kind = FieldReading::Kind::Blank;
        return reading;
    }
    std::string_view rest = number;
    // from_chars takes no "+".
    if (rest[0] == '+') rest.remove_prefix(1);
    double value = 0.0;
    const std::from_chars_result r =
        std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::fixed);
    // "inf" and "nan" parse without an error, hence the finite test.
    if (r.ec != std::errc() || r.ptr == rest.data() || !std::isfinite(value)) return reading;
    rest.remove_prefix(static_cast<std::size_t>(r.ptr - rest.data()));
    while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
    // With fixed format "1e3" stops at the "e", and the leftover "e3" is not the unit, so it is
    // refused.
    if (!rest.empty() && rest != unit) return reading;
    reading.kind = FieldReading::Kind::Number;
    reading.value = std::clamp(value, low, high);
    // Typing 200 where high is 180 gives value 180 and limited true.
    reading.limited = reading.value != value;
    return reading;
}
