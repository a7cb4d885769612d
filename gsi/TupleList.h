#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "HeightMetres.h"

// The heights of a DEM document's tuple list ("label,value" per cell, metres).

enum class TupleListStatus {
    Read,         // every tuple was read
    NotANumber,   // a tuple without a value, or with a value that is not a decimal number
    OutOfRange,   // a height beyond kMaxHeightMetres either way
    TooMany,      // more tuples than the grid has cells
    NeedsParser,  // raw text holds what only the XML parser may judge (see ReadTupleList)
};

// Where a tuple list's text comes from, which decides what must be checked as it is read.
enum class TupleText {
    Parsed,       // character data from the XML parser, already checked, in UTF-8
    RawUtf8,      // the document's own bytes, UTF-8
    RawShiftJis,  // the document's own bytes, code page 932 (ShiftJis.h)
};

struct TupleListResult {
    TupleListStatus status = TupleListStatus::Read;
    std::size_t offset = 0;  // where the tuple at fault starts in the text
    std::string_view tuple;  // the tuple at fault, a view into the text
};

// Reads the text of a tuple list: tuples "label,value" separated by white space (blank, tab,
// CR, LF). Appends one height per tuple to heights, in km as float (metres x 0.001): 海水面
// (sea) gives kNoHeightKm and データなし (no data) kDataGapKm, whatever the value; a value of
// -9999 under any other label is no data too, kWaterGapKm under 内水面 (inland water) and
// kDataGapKm under the rest (the markers are filled or cleared when the grid is made,
// FillHeightGaps); every other label, その他 and unknown ones included, carries its value as a
// height, which must lie within kMaxHeightMetres of sea level (OutOfRange otherwise). A value
// is a decimal number with an optional sign, fraction and exponent ("inf", "nan" and
// hexadecimal are not numbers). At most maxTuples heights are taken; one more is TooMany. On
// any status but Read, heights holds the tuples read before the one at fault.
//
// Raw text comes straight from the document's bytes rather than from the XML parser, so it has
// not been checked as character data. Any tuple that is not plain text (an "&" that could
// start a reference, a "]" that could end a CDATA marker, a control character, a byte sequence
// that is not a character of the encoding or not an XML character) stops the reading with
// NeedsParser, so that the caller hands the text to the parser instead. In code page 932 every
// tuple at fault does so, so that the parser reports it in its own words and in UTF-8; the
// white space and commas that separate tuples never occur inside its two-byte characters.
TupleListResult ReadTupleList(std::string_view text, TupleText form, std::size_t maxTuples,
                              std::vector<float>& heights);
