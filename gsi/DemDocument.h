#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Fault.h"
#include "Progress.h"

// One DEM of a 基盤地図情報 (FG-GML) document: the grid of one mesh tile and the heights its
// tuple list holds.
struct DemTile {
    std::string type;      // the DEM's type as written, e.g. "5mメッシュ（標高）"
    std::string meshCode;  // the tile's mesh code as written
    std::string source;    // where it was read, for messages: a file, or an archive and member
    int32_t cols = 0;      // cells per row, west to east
    int32_t rows = 0;      // rows, north to south
    int64_t start = 0;     // cell index (row * cols + column) of the first height
    // Heights in km from start on, row by row from the north, each row west to east; sea cells
    // hold kNoHeightKm, cells without data kWaterGapKm or kDataGapKm (ReadTupleList). Cells
    // before start and after the last height have no data.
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
    // For Refused, the kind of fault: NotWellFormed (details: {line}), TooLarge (a grid
    // larger than its type and mesh allow), NotEnoughMemory, else BadContent.
    FaultKind faultKind = FaultKind::BadContent;
    std::vector<std::string> details;
};

// Reads one FG-GML document held in bytes and appends each DEM it holds to tiles (their source
// left empty). The declared encoding is honoured: UTF-8 (with or without a byte order mark),
// UTF-16, ISO-8859-1 and Shift_JIS (code page 932). A DEM needs a mesh code (MeshCode.h), its
// grid envelope (gml:low, gml:high) and the order "+x-y"; a missing startPoint is "0 0" and a
// missing tuple list holds nothing. Refused, the reason naming the line where there is one:
// XML that is not well formed, a document type declaration (no download has one, and the
// entities it could declare would change what the text says), a field of the DEM other than
// its tuple list (type, mesh, gml:low, gml:high, gml:startPoint) longer than
// kMaxDemFieldBytes, a grid envelope larger than the DEM's type gives over its mesh
// (DemTileSize.h; checked before its tuple list is read) or of more than 100 million cells,
// a value that is not a number or a height beyond kMaxHeightMetres (TupleList.h), a tuple
// list longer than the grid from its startPoint, a startPoint outside the grid. Names from
// the document are shown with PrintableText. Tiles are appended only when the whole document
// was read. With progress, the part of the bytes read is reported every few MB and after the
// tuple list; when progress asks to stop, the document is Refused with the reason
// "cancelled" (Cancelled).
DemDocumentResult ReadDemDocument(std::string_view bytes, std::vector<DemTile>& tiles,
                                  Progress* progress = nullptr);

// What the head of a document says: its first DEM's type, mesh code and grid size, read from
// the document's start up to that DEM's tuple list.
struct DemHead {
    // Dem: the head of a DEM was read, into tile (type, meshCode, cols, rows; no heights).
    // OtherFgd, NotFgd: no DEM begins in the document, or in its first kMaxDemHeadBytes.
    // Refused: as ReadDemDocument refuses, within the head.
    DemDocumentKind kind = DemDocumentKind::Refused;
    bool needsMore = false;  // the bytes end before the answer: call again with more of them
    std::string reason;      // for OtherFgd, NotFgd and Refused, as ReadDemDocument words it
    FaultKind faultKind = FaultKind::BadContent;  // for Refused, as ReadDemDocument gives it
    std::vector<std::string> details;
    DemTile tile;
};

// Reads the head of the document whose first bytes are bytes (all of it when whole), so that
// a document can be judged, and its DEM's grid checked, before it is read whole: a few KB
// read from an archive member decide whether the rest is unpacked. The head ends at the
// first DEM's tuple list, or at the DEM's end when it has none; its mesh code, grid envelope
// and size are checked as ReadDemDocument checks them. Only the first kMaxDemHeadBytes are
// looked at: a DEM whose tuple list does not begin within them is refused, a document
// without a DEM start within them is OtherFgd (root Dataset) or NotFgd. With fewer bytes
// that do not yet decide, needsMore is set.
DemHead ReadDemHead(std::string_view bytes, bool whole);

// The most bytes of text a DEM's field other than its tuple list may hold (every real one
// holds a few dozen).
inline constexpr std::size_t kMaxDemFieldBytes = 4096;

// The most bytes of a document that ReadDemHead reads: real heads end within 3 KB.
inline constexpr std::size_t kMaxDemHeadBytes = std::size_t{64} << 10;

// The largest DEM document read whole from an archive: the largest tile (1125 x 750 points)
// at about 80 bytes a point, three times what real documents use ("データなし,-9999.\r\n" is 24).
inline constexpr std::size_t kMaxDemDocumentBytes = std::size_t{64} << 20;

// The most cells one DEM, and the joined grid of all tiles, may have.
inline constexpr int64_t kMaxGridPoints = 100'000'000;
