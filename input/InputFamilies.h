#pragma once

#include <string_view>

#include "FamilyLoad.h"
#include "OpenedInput.h"

// Which reader family an input is, told by its head alone (its first bytes, or that it is a
// folder; never its name), in the manner of GDAL's drivers: every family of one table is
// asked in turn, the first to claim the input takes it. A new input family is one entry of
// that table (InputFamilies.cpp).

struct InputIdentity {
    const ReaderFamily* family = nullptr;  // null when no family claims the input
    std::string_view kind;                 // the family's word for it ("DEM document")
};

// The family of the input whose head is head, and the kind of input it is: a folder, a zip
// whose first members are named as elevation tiles, a PNG or a text tile are "elevation tile
// folder", "elevation tile zip archive" and "elevation tile" (TileLoad.h); 基盤地図情報 DEM
// documents (XML in UTF-8 or UTF-16, ContentKind.h) and other zip archives are "DEM document"
// and "DEM zip archive"; a TIFF is a "GeoTIFF"; anything else is an "elevation mesh file",
// the format without a signature, whose reader tells whether it is one.
InputIdentity IdentifyInput(const InputHead& head);
