#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "FamilyLoad.h"
#include "HeldInputs.h"

// The 基盤地図情報 DEM family: FG-GML documents and zip archives of them, any number of them
// joined into one grid by mesh code.

// "DEM document" for XML, "DEM zip archive" for a zip (ContentKindOf), else empty.
std::string_view IdentifyDem(const InputHead& head);

// A load of DEM inputs in two passes (DemInputs.h), so that the heads of every document decide
// the grid before its memory is taken and then each document's heights go straight into it,
// one document in memory at a time on each thread that reads. Several inputs are read at once,
// one on each of up to options.workers threads, their tiles placed in the order given (a grid
// and a fault the same on any number of threads). Pass one (Take) reads a lone regular
// document's head only and an archive or a pipe whole, a pipe's bytes then held for pass two;
// pass two (Finish) reads each input again from its start through the handle pass one was given
// (beyond kMaxHeldInputs, the earliest are closed and opened again to be read). Faults: what the
// DEM reader refused, naming the input (the archive member within it), or the join's own
// (different tiles of one mesh, resolutions that do not nest, too large), naming the input
// only when it is the only one; products of different spacings (DEM5A and DEM10B) join as
// TileJoin.h says, whatever the order of the inputs; a lack of memory while reading an input is a
// fault of that input. Points without data are filled, or with options.keepGaps kept, as
// JoinDemTiles says.
std::unique_ptr<FamilyLoad> StartDemLoad(const LoadOptions& options);

// The part of a DEM load's progress that pass one takes: it reads heads, and whole files only
// for archives and pipes. Pass two, which reads every document whole, takes the rest.
inline constexpr double kDemSurveyShare = 0.1;
