#pragma once

#include <string>
#include <string_view>

// Names put into a document of markup (the 3MF's model, the web page): a file's or an
// object's name may hold any character.

// text with &, <, >, " and ' escaped, and control characters other than tab, line feed and
// carriage return left out, so that it is element text or an attribute value of well-formed
// XML or of HTML whatever a name holds.
std::string MarkupEscaped(std::string_view text);
