#pragma once

#include <string>
#include <system_error>

#include "OutputBuffer.h"
#include "OutputOptions.h"

// Writes terrainGrid as a VRML V1.0 ascii document to path, replacing any file there: the
// header, a DirectionalLight when intensity is not 0, and one Separator with a white
// Material, a Texture2 when the texture name is longer than 4 bytes in code page 932, the
// Coordinate3 points, TextureCoordinate2 and Normal when asked for, and the IndexedFaceSet
// (every triangle with writeSea, else only those touching land). Lines end in "\n" alone.
//
// Returns true when the whole file was written. Returns false and leaves path exactly as it
// was (no file, or the earlier file untouched) when no grid is loaded, when outCols x
// outRows has more vertices than a 32-bit coordIndex can address, when the land mask's
// memory (or any working memory) cannot be had, when path cannot be opened for
// writing, or when any write or the close fails. Output sizes larger than the grid repeat its
// last row or column.
bool WriteVrmlFile(const std::string& path, const OutputOptions& options);

// WriteVrmlFile that says why it failed: empty when the file was written; otherwise the
// system's reason for a failed open, write, close or rename, not_enough_memory when working
// memory could not be had, invalid_argument without a grid, value_too_large for an output
// a 32-bit coordIndex cannot address.
std::error_code TryWriteVrmlFile(const std::string& path, const OutputOptions& options);

// The same document written to out (the tests and the benchmark write to memory). Throws
// std::bad_alloc, having written nothing, when the land mask's or the lists' working memory
// cannot be had. Needs a grid with vertices.
void WriteVrmlDocument(OutputBuffer& out, const OutputOptions& options);

// The texture name as a VRML string body: its bytes as given, with " and \ escaped.
std::string EscapeVrmlString(const std::string& text);
