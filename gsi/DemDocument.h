#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One DEM of a 基盤地図情報 (FG-GML) document: the grid of one mesh tile and the heights its
// tuple list holds.
struct DemTile {
    std::string type;      // the DEM's type as written, e.g. "5mメッシュ（標高）"
    std::string meshCode;  // the tile's mesh code as written
    int32_t cols = 0;      // cells per row, west to east
    int32_t rows = 0;      // rows, north to south
    int64_t start = 0;     // cell index (row * cols + column) of the first height
    // Heights in km from start on, row by row from the north, each row west to east; no-data
    // and sea cells hold kNoHeightKm. Cells before start and after the last height have no data.
    std::vector<float> heights;
};

// What a document turned out to be, when it holds no DEM.
enum class DemDocumentKind {
    Dem,  // one or more DEMs were read
    OtherFgd,  // a 基盤地図情報 document (root Dataset) without a DEM, e.g. the 基本項目 package
    NotFgd,   // well-formed XML of some other kind
    Refused,  // not well-formed, or a DEM that cannot be read (see the reason)
};

struct DemDocumentResult {
    DemDocumentKind kind = DemDocumentKind::Refused;
    std::string reason;  // for Refused, OtherFgd and NotFgd: what is wrong, for the user
};

// Reads one FG-GML document held in bytes and appends each DEM it holds to tiles. The declared
// encoding is honoured: UTF-8 (with or without a byte order mark), UTF-16, ISO-8859-1 and
// Shift_JIS (code page 932). A DEM needs its mesh code, its grid envelope (gml:low, gml:high)
// and the order "+x-y"; a missing startPoint is "0 0" and a missing tuple list holds nothing.
// Refused: XML that is not well formed (the reason names the line), a value that is not a
// number, a tuple list longer than the grid from its startPoint, a startPoint outside the
// grid, a grid of more than 100 million cells. Tiles are appended only when the whole
// document was read.
DemDocumentResult ReadDemDocument(std::string_view bytes, std::vector<DemTile>& tiles);

// The most cells one DEM, and the joined grid of all tiles, may have.
inline constexpr int64_t kMaxGridPoints = 100'000'000;
