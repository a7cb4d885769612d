#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "DemDocument.h"
#include "Fault.h"
#include "Progress.h"

// The DEMs of one input, an FG-GML document or a zip archive of them (told by content; zips
// inside zips are followed within UnpackLimits, ZipArchive.h). An input is read in two passes
// so that a joined grid costs no more than its own points: first the head of every DEM
// document, to learn the tiles' meshes and grids before any grid memory is taken; then each
// document whole, one at a time, its heights handed on and dropped. Both passes meet the
// documents in the same order. In an archive, members that are neither XML nor zip, and XML
// documents without a DEM, are passed over; a DEM document is unpacked whole only up to
// kMaxDemDocumentBytes. Every tile knows its source: source as given, and in an archive ": "
// and the member's path (ZipMember::Path).
//
// The faults, with their kinds: not XML or zip (NotAnInput), a document that is not well formed
// (NotWellFormed, details {line}) or whose DEM cannot be read (BadContent; TooLarge for a grid
// larger than its type and mesh allow), naming the archive member; a limit of the walk met
// (TooLarge); a 基盤地図情報 document without a DEM (OtherPackage: the 基本項目 package, say);
// an archive with no DEM at all (NoDem, or OtherPackage when it held such documents).
//
// With progress, a pass reports how far it has come: an archive by its members
// (WalkZipArchive), a document of pass two by its XML (ReadDemDocument). When progress asks
// to stop, the pass ends with a Cancelled fault.

// Pass one: the head of every DEM document of the input held in bytes, appended to heads as a
// tile without heights (type, meshCode, cols, rows, source). A lone document may be given by
// its first bytes only (at least kMaxDemHeadBytes of them, or all when whole): its head is all
// that is read. A document's later DEMs, if it has several, are not seen here.
Fault SurveyDemInput(std::string_view bytes, bool whole, std::string_view source,
                     std::vector<DemTile>& heads, Progress* progress = nullptr);

// Pass two: every DEM of the input held in bytes, read whole one document at a time and handed
// to take with its heights, in the order SurveyDemInput met them. take returns a fault to stop.
// With workers > 1, an archive's documents are parsed on up to that many threads while the next
// ones are unpacked, a few of them held at once; take is still called on the calling thread,
// in the same order, and the tiles and the fault are the same as on one.
Fault ReadDemInput(std::string_view bytes, std::string_view source,
                   const std::function<Fault(DemTile& tile)>& take, Progress* progress = nullptr,
                   int workers = 1);

// Both passes' tiles at once: every DEM of the input held in bytes appended to tiles, with
// its heights. tiles is left as it was unless the whole input was read.
Fault CollectDemTiles(std::string_view bytes, std::vector<DemTile>& tiles,
                      std::string_view source = {});
