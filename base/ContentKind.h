#pragma once

#include <cstddef>
#include <string_view>

// What a file's first bytes say it holds, by the signatures of the containers the program
// reads (never by its name). Both the input identification and the zip walk (which tells the
// documents and the archives among a zip's members apart) ask here, so the signatures are
// known in one place below both.
enum class ContentKind {
    Xml,    // an XML document: a declaration "<?xml" or a root "<Dataset" first
    Zip,    // a zip archive: "PK" and a local-file or end-of-directory signature
    Tiff,   // a TIFF image (GeoTIFF): "II" or "MM", then 42 (classic) or 43 (BigTIFF)
    Other,  // anything else
};

// The kind of content whose first bytes are head. Only the first kContentKindBytes are looked
// at (fewer are judged as far as they go). XML may be UTF-8, with or without a byte order
// mark, or UTF-16 in either byte order, with a byte order mark or without one (then it starts
// with "<", as the XML declaration must); white space may stand before it.
ContentKind ContentKindOf(std::string_view head);

// How many first bytes ContentKindOf looks at.
inline constexpr std::size_t kContentKindBytes = 64;
