#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "Fault.h"
#include "Progress.h"
#include "TerrainGrid.h"

// The longest record of the format: 9 leading characters and 999 five-character heights.
// Longer lines are cut to this length and their rest, up to the line end, is skipped.
constexpr std::size_t kMaxRecordLength = 9 + 5 * 999;

// The most bytes a file of the format can take: a byte order mark, then a header and 999 data
// lines, each a full record ending in CR LF. A file whose lines need more is rejected, so an
// endless stream (a device, a pipe that never ends a line) cannot hold a load.
constexpr std::size_t kMaxFileLength = 3 + (1 + 999) * (kMaxRecordLength + 2);

// The words of a header the reader does not take: no header line, a point count below 10 or a
// row count below 1.
inline constexpr const char* kHeaderRejected = "header rejected";

// Reads the elevation mesh file at path into a new grid. On success the grid is usable, holds
// the header's point and row counts, the spacing from its corners and a height for every point
// (rows without a data line at kNoHeightKm, marked in rowWithoutData), and its sourcePath is
// path. Otherwise the fault says why, in these words: "cannot open: " and the system's reason
// (CannotOpen), "header rejected" (no header line, a point count below 10 or a row count
// below 1; BadContent), "not enough memory" (NotEnoughMemory), "file ends before its last row"
// (a row flagged "1" found no line left; BadContent), "line longer than any elevation mesh
// file" (the lines take more than kMaxFileLength bytes; TooLarge), "cannot read: " and the
// system's reason (CannotRead).
Result<TerrainGrid> LoadElevationFile(const std::string& path);

// LoadElevationFile from a stream open for reading (left open, positioned anywhere), in one
// forward pass, after head: the first bytes of the file, already taken from the stream (at
// most 64 KiB; a caller that sniffed them hands them back here). The grid's sourcePath stays
// empty. A UTF-8 byte order mark before the header
// is skipped. The header is rejected when there is no header line, its point count (columns
// 23-25) is below 10 or its row count (columns 26-28) below 1. A row flagged "1" (header
// column 225 + j) takes the next line; when none is left the file is truncated. Lines end in
// LF or CR LF; lines longer than kMaxRecordLength are cut there. With progress, the part of
// the rows read is reported every hundredth of them; when progress asks to stop, the read
// ends with CancelledFault().
Result<TerrainGrid> ReadElevation(std::FILE* stream, std::string_view head = {},
                                  Progress* progress = nullptr);

// Turns one data line into the heights of row j of grid: the height of column i is read from
// line columns 9 + 5i to 13 + 5i as atof reads decimal numbers (tenths of a metre; a field
// past the end of the line, or without a number, reads as 0; inf, nan and hexadecimal
// spellings are not numbers; a value whose kilometres are not a finite float reads as 0).
// Heights below -9000 become the sea marker kNoHeightKm. Writes nothing when the grid has no
// block or j lies outside 0 .. rows - 1.
void ParseDataRow(TerrainGrid& grid, int32_t j, std::string_view line);

// The integer that atoi reads from the first width characters of text (all of text when it
// is shorter): leading blanks skipped, an optional sign, then digits up to the first other
// character; 0 when there are none. Values beyond the int32 range clamp to it.
int32_t ParseFixedInt(std::string_view text, std::size_t width);
