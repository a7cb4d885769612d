#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "DemDocument.h"
#include "LoadProgress.h"

// Reads the DEMs of one input held in bytes, an FG-GML document or a zip archive (told by
// content; zips inside zips are followed, up to four deep), and appends them to tiles, each
// with its source: the input's name given as source, and in an archive ": " and the member's
// path (ZipMember::Path). Archives are walked within UnpackLimits (ZipArchive.h): each XML
// member is judged by its head (ReadDemHead) before it is unpacked further, and a DEM
// document is unpacked whole only up to kMaxDemDocumentBytes. In an archive, members that
// are neither XML nor zip, and XML documents without a DEM, are passed over. Returns an empty
// string when at least one DEM was read, otherwise why not: not XML or zip, a document that
// is not well formed or whose DEM cannot be read (naming the archive member), a limit met, a
// 基盤地図情報 document without a DEM (the 基本項目 package, say), an archive with no DEM at
// all. tiles is left as it was unless the whole input was read. With progress, the reading is
// reported by bytes of XML (ReadDemDocument) and archive members (WalkZipArchive); when
// progress asks to stop, the reason is "cancelled".
std::string CollectDemTiles(std::string_view bytes, std::vector<DemTile>& tiles,
                            std::string_view source = {}, LoadProgress* progress = nullptr);
