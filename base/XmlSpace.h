#pragma once

// XML's white space (its S production): blank, tab, carriage return and line feed, and
// nothing else; a form feed or a vertical tab is not white space in XML, as it is to isspace.
inline bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
