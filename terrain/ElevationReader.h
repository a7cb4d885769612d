#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

// The longest record of the format: 9 leading characters and 999 five-character heights.
// Longer lines are cut to this length and their rest, up to the line end, is skipped.
constexpr std::size_t kMaxRecordLength = 9 + 5 * 999;

// The most bytes a file of the format can take: a byte order mark, then a header and 999 data
// lines, each a full record ending in CR LF. A file whose lines need more is rejected, so an
// endless stream (a device, a pipe that never ends a line) cannot hold a load.
constexpr std::size_t kMaxFileLength = 3 + (1 + 999) * (kMaxRecordLength + 2);

// Why a load ended as it did.
enum class LoadOutcome {
    Loaded,           // the header was accepted and every flagged row read
    NotOpened,        // the file did not open
    HeaderRejected,   // no header line, a point count below 10 or a row count below 1
    NotEnoughMemory,  // the vertex block could not be had
    Truncated,        // a row flagged "1" found no line left (a cut-off file)
    TooLong,          // the lines take more than kMaxFileLength bytes
    ReadFailed,       // the stream reported a read error
};

struct LoadResult {
    LoadOutcome outcome = LoadOutcome::Loaded;
    std::error_code error;  // the system's reason for NotOpened and ReadFailed, else empty
};

// Reads the elevation mesh file at path into terrainGrid. Returns -1 when the header was
// accepted and the rows were read, 0 when the load failed in any way LoadElevation names.
// sourcePath is emptied first and set to path on success. A file that does not open changes
// nothing else and leaves the cursor alone; any other failure leaves the earlier block, size,
// spacing and vertices as they were.
int LoadElevationFile(const std::string& path);

// LoadElevationFile that says why a load failed.
LoadResult LoadElevation(const std::string& path);

// Reads the header line and the data lines of an elevation mesh file from stream (open for
// reading; left open, positioned anywhere) into terrainGrid, in one forward pass. Returns 0
// when the header was accepted and the rows were read; loaded is then -1. Returns 1 on any
// failure ReadElevation names; terrainGrid is then as it was.
int ReadElevationStream(std::FILE* stream);

// ReadElevationStream that says why it failed. A UTF-8 byte order mark before the header is
// skipped. The header is rejected when there is no header line, its point count (columns
// 23-25) is below 10 or its row count (columns 26-28) below 1. A row flagged "1" (header column
// 225 + j) takes the next line; when none is left the file is truncated. Rows without a line
// keep zero positions and texture coordinates and get the normal (0, 1, 0). Lines end in LF
// or CR LF; lines longer than kMaxRecordLength are cut there.
LoadResult ReadElevation(std::FILE* stream);

// Turns one data line into row j of terrainGrid's vertex block, using the grid's spacing and
// half extents: the height of column i is read from line columns 9 + 5i to 13 + 5i as atof
// reads decimal numbers (tenths of a metre; a field past the end of the line, or without a
// number, reads as 0; inf, nan and hexadecimal spellings are not numbers; a value whose
// kilometres are not a finite float reads as 0). Heights below -9000 become the sea marker
// -0.001 km. Sets position, normal (0, 1, 0) and texture coordinates; t is 1 in a one-row
// grid. Writes nothing when there is no block, cols is not terrainGrid.cols or j lies
// outside 0 .. rows - 1.
void ParseDataRow(int32_t cols, int32_t j, std::string_view line);

// The integer that atoi reads from the first width characters of text (all of text when it
// is shorter): leading blanks skipped, an optional sign, then digits up to the first other
// character; 0 when there are none. Values beyond the int32 range clamp to it.
int32_t ParseFixedInt(std::string_view text, std::size_t width);
