#pragma once

#include <memory>
#include <string_view>

#include "Fault.h"
#include "InputShares.h"
#include "OpenedInput.h"
#include "Progress.h"
#include "TerrainGrid.h"
#include "TerrainInput.h"

// What a reader family gives the input identification (InputFamilies.h): how it knows its
// inputs, and how it loads them once they are opened. A family never opens an input itself:
// it is handed each one opened, its head read.

// One load of the inputs of one family: started for the load's first input, handed every
// input of the load in the order given, then asked for the grid.
class FamilyLoad {
  public:
    virtual ~FamilyLoad() = default;

    // Takes input k of the load: the family's first look at it (a DEM's heads, say), reported
    // to part, the input's share of the load's first part (ReaderFamily::firstShare). Returns
    // a fault, naming the input, that ends the load.
    virtual Fault Take(OpenedInput input, ProgressSpan& part) = 0;

    // The grid of every input taken, reported to rest (what follows the first part), each
    // input's part of a pass by shares. Its sourcePath and inputs are the caller's to set.
    virtual Result<TerrainGrid> Finish(const InputShares& shares, ProgressSpan& rest) = 0;
};

// One entry of the table of reader families.
struct ReaderFamily {
    // The kind of input head is when it is this family's ("DEM zip archive"), else empty.
    std::string_view (*identify)(const InputHead& head);
    // A new load of this family's inputs.
    std::unique_ptr<FamilyLoad> (*start)(const LoadOptions& options);
    // The part of a load's progress that the first looks (FamilyLoad::Take) take.
    double firstShare;
    // Why an input of this family cannot be one of several; empty when the family joins
    // several inputs into one grid.
    std::string_view alone;
};
