#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Makes elevation mesh files in the record layout of the digital map product: a header record
// (mesh code, dates, point counts, two corners, one presence flag per row from column 225,
// padded with blanks to at least 1009 characters), then one data record per present row
// (mesh code and row number in columns 0-8, then five-character heights in tenths of a
// metre), every record ending in CR LF. The terrain is deterministic for a given seed.

// An angle as the header writes it: degrees (0-999), minutes and seconds (0-99 each).
struct DmsAngle {
    int degrees = 0;
    int minutes = 0;
    int seconds = 0;
};

struct MeshOptions {
    int cols = 200;  // points per row, 1-999
    int rows = 200;  // rows, 1-999
    // Corners of a 1:25 000 sheet near Hakone: 5' by 7'30", about 46 m by 57 m cells.
    DmsAngle lat1{35, 0, 0};
    DmsAngle lon1{139, 0, 0};
    DmsAngle lat2{35, 5, 0};
    DmsAngle lon2{139, 7, 30};
    uint32_t seed = 1;
    bool coast = false;               // sea over part of the sheet (heights -9999)
    std::vector<int> omittedRows;     // rows flagged "0", written without a data record
    std::string meshCode = "523950";  // six digits, repeated at the start of every record
};

// The height of every point in tenths of a metre, row-major (row j, column i at j * cols + i):
// rolling hills up to about 1200 m, and with coast the sea at -9999 beyond a ragged shoreline,
// land rising from it. Needs valid options.
std::vector<int> GenerateHeights(const MeshOptions& options);

// The whole file for options with the given heights (as GenerateHeights lays them out).
std::string FormatMeshFile(const MeshOptions& options, const std::vector<int>& heights);

// An empty string when options can be written, otherwise what is wrong with them.
std::string CheckMeshOptions(const MeshOptions& options);

// Writes the file for options to path (binary, so the CR LF line ends stay as they are).
// Returns false when the options are invalid or the file cannot be written completely.
bool WriteMeshFile(const std::string& path, const MeshOptions& options);
