#pragma once

#include <cstdint>

#include "Fault.h"
#include "OutputBuffer.h"
#include "ThreeMfModel.h"

// Encodes model as a 3MF package into out: a zip archive (WriteZip) of the content types, the
// package's relationship to the model and the model part (ModelText.h), in that order, each
// deflated. The same model always gives the same bytes. Refused as WriteZip refuses; a write
// that fails (out.Failed()) ends early. Throws std::bad_alloc when working memory cannot be had.
Fault WriteThreeMfPackage(OutputBuffer& out, const ThreeMfModel& model);

// The size in bytes of the package WriteThreeMfPackage writes for model: the package encoded
// and counted, not kept (the deflated size has no shortcut), or its refusal.
Result<uint64_t> ThreeMfPackageBytes(const ThreeMfModel& model);

// How hard the package's parts are deflated: zlib's fastest level. Against its usual level 6 it
// packs the 999 x 999 mesh file's solid in half the time (2.3 s instead of 4.6 s for the whole
// conversion) into 26 MB instead of 20 MB: the deflation was two thirds of the time.
constexpr int kThreeMfDeflateLevel = 1;
