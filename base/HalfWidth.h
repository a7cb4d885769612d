#pragma once

#include <string>
#include <string_view>

// A Japanese input method in its usual mode types digits, signs and Latin letters as their
// full-width forms ("２００", "－５", "ｘ") and a blank as the ideographic space; a number typed
// so is meant as the same number. The rule below folds those forms back, so the texts that
// are read as numbers read the same whichever way they were typed.

// utf8 with every full-width form of an ASCII character (U+FF01 to U+FF5E) replaced by that
// character, the ideographic space (U+3000) by a blank and the minus sign (U+2212) by '-'.
// Everything else, bytes that are not valid UTF-8 included, is kept as it is.
std::string HalfWidthText(std::string_view utf8);
