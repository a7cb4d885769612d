#pragma once

#include <cstdint>

#include "Fault.h"
#include "ModelPlan.h"
#include "PageWriter.h"
#include "ThreeMfModel.h"

// What the plan's 3MF package and web page are made of, from the plan's solid and glb.

// The 3MF model of plan's solid (the STL's layout and frame): every tile not wholly at sea, its
// facets in the STL's order at the STL's floats, one object for each part of each tile (an
// island; named after the model, "名前 C-R" for a tile, " 1", " 2" ... after it for the parts
// of one), their vertices shared; with the plan's colour bands, each surface triangle in its
// band's colour (its middle height), walls and bottom in the lowest land band's; the title,
// attribution and program as metadata. At most maxFacets of the solid's facets when above 0
// (the figures' sample of a large solid). Refused as the solid is (its plan's fault, the
// frame's BadTiles). Throws std::bad_alloc when memory cannot be had.
Result<ThreeMfModel> PrintPackageModel(const ModelPlan& plan, int64_t maxFacets = 0);

// The size of plan's 3MF package: exact (encoded and counted) when exact is asked or the solid
// has at most kExactPackageFacets facets, else about (a package of that many facets, scaled
// to all of them); sets *isExact to say which. Refused as PrintPackageModel is.
Result<uint64_t> PrintPackageBytes(const ModelPlan& plan, bool exact, bool* isExact);

// The most facets whose package the figures encode whole: about a tenth of a second.
constexpr int64_t kExactPackageFacets = 200000;

// How the plan's web page shows its glb: the plan's light as the preview has it, turned into
// the glb's frame (the model frame turned half a circle about the vertical).
PageLook PageLookOf(const OutputOptions& options);

// What the page says: the plan's title and attribution, and the program.
PageText PageTextOf(const ModelPlan& plan);

// The program as the files name it: "tarnquil 1.0.0.1".
const char* ApplicationName();
