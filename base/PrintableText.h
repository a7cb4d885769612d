#pragma once

#include <string>
#include <string_view>

// Text from a file (a DEM's type or mesh code, an archive member's name, a path) shown to the
// user: printed to a terminal or set in a dialog, it must not be able to move the cursor,
// clear the screen or change the colours, and it must not arrive as bytes that are no
// character at all.

// text with every control character and every byte that is not part of a UTF-8 character
// written as an escape: C0 controls (U+0000..U+001F, tab and line breaks included), DEL and
// the C1 controls (U+007F..U+009F) as "\u" and four hexadecimal digits (U+009B as "\u009B"),
// any other byte of invalid UTF-8 (a stray continuation byte, a cut-short or overlong
// sequence, a surrogate, a code point above U+10FFFF) as "\x" and two digits ("\xFF").
// Everything else, including a backslash, stays as it is, so that Windows paths read as
// themselves; the result is thus its own printable form.
std::string PrintableText(std::string_view text);
