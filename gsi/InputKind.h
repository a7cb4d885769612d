#pragma once

#include <cstddef>
#include <string_view>

// What kind of input a file is, told by its first bytes (never by its name).
enum class InputKind {
    Xml,    // an XML document: a declaration "<?xml" or a root "<Dataset" first
    Zip,    // a zip archive: "PK" and a local-file or end-of-directory signature
    Other,  // anything else: the elevation mesh format, or nothing readable
};

// The kind of the input whose first bytes are head (a few dozen bytes are enough; fewer are
// judged as far as they go). XML may be UTF-8, with or without a byte order mark, or UTF-16
// in either byte order, with a byte order mark or without one (then it starts with "<", as
// the XML declaration must); white space may stand before it.
InputKind SniffInputKind(std::string_view head);

// How many first bytes SniffInputKind needs at most to decide.
inline constexpr std::size_t kSniffBytes = 64;
