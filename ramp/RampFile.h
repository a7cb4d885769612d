#pragma once

#include <string>
#include <string_view>

#include "ColourRamp.h"
#include "Fault.h"

// Parses a gdaldem color-relief file: one colour a line, "HEIGHT R G B" or "HEIGHT R G B A",
// the fields separated by blanks, tabs, commas or colons. HEIGHT is metres (a decimal number,
// '.' as the decimal point), a percentage ("50%") of the model's land height range, or "nv"
// for the sea and points without height; R, G and B are whole numbers 0 to 255; A is read and
// not used (the model is opaque). Empty lines and lines starting with '#' are skipped, as are
// a UTF-8 byte order mark and CR before LF. gdaldem's colour names ("white") are not taken.
// As in gdaldem, a comma separates fields: "12,5" is two numbers, never twelve and a half.
// Fails with BadRamp, the text naming the first bad line ("line 3: ..."), its number in
// details; a file without any colour line fails too (line 0).
Result<ColourRamp> ParseColourRamp(std::string_view text);

// Reads the colour ramp file at path (UTF-8) and parses it (ParseColourRamp). Only a regular
// file of at most 1 MiB is read, opened without waiting (base/RegularFile.h): a pipe, device
// or folder is refused at once. Faults, each with path set: CannotOpen ("not a regular file",
// "cannot open: REASON"), CannotRead ("cannot read: REASON"), TooLarge ("a colour ramp file is
// at most 1 MiB"), and ParseColourRamp's BadRamp. Throws std::bad_alloc when memory cannot be
// had.
Result<ColourRamp> ReadColourRampFile(const std::string& path);
