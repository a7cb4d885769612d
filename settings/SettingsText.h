#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "LeadingNumber.h"  // LeadingInt reads the read-outs and the size edits back

// The settings live in the dialog as the texts it shows; these are the rules by which those
// texts are made and read back. The command-line converter goes through the same rules, so
// both fronts write the same file for the same settings. None depends on the C locale.

// The leading decimal number of text: as LeadingInt, with an optional fraction after a full
// stop; 0 when there is no digit. "1.5" gives the double nearest to 1.5; a number too large
// for a double gives the largest finite one, never infinity.
double LeadingDecimal(std::string_view text);

// Normalises an output size edit: its leading integer, limited to 10..1000, then to
// gridSize when a grid is loaded and gridSize is smaller (a grid under 10 wins over 10).
// Full-width digits, signs and blanks read as their ASCII forms (HalfWidthText): "２００" is 200.
int NormaliseOutputSize(std::string_view text, bool gridLoaded, int gridSize);

// "% d": a blank, then the digits (the size edits after normalisation).
std::string FormatOutputSize(int value);

// " %d" of the smaller of gridSize and 80: the size proposed after a load.
std::string ProposedOutputSize(int gridSize);

// "%3d": a light read-out, right-aligned in three places.
std::string FormatReadout(int value);

// "%2.1f" of sliderPosition * 0.1: the height-factor read-out.
std::string FormatExaggeration(int sliderPosition);

// Byte length of a UTF-8 name in code page 932: ASCII and half-width katakana count 1,
// every other character 2. Bytes that are not valid UTF-8 count 1 each.
std::size_t Cp932ByteLength(std::string_view utf8);

// Whether text holds a control character (a byte below 0x20, or 0x7F). No file name the
// model refers to may hold one: a line end or a tab would break the line it is written on.
bool HasControlCharacter(std::string_view text);

// A texture name longer than 4 bytes in code page 932, without control characters, is one the
// writer refers to and the check boxes accept.
bool IsUsableTextureName(std::string_view utf8);
