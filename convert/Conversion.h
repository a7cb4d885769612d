#pragma once

#include <string>
#include <vector>

#include "ColourRamp.h"
#include "Fault.h"
#include "ModelPlan.h"
#include "ModelRequest.h"
#include "OutputOptions.h"
#include "Progress.h"
#include "TerrainGrid.h"
#include "TerrainInput.h"

// The conversion service: the one place where inputs become a grid and a grid becomes a model
// file. tarnquil-convert and the dialog are thin fronts over it, so the same settings give the
// same bytes from either: a front loads a grid (LoadTerrain), hands over what the user chose
// (ModelRequest.h), and has the service work out the model's plan once (ModelPlan.h,
// PlanModel), which it then writes (WriteModel) or measures (EstimateModel).

// Loads paths (elevation mesh file, or 基盤地図情報 DEM documents and archives, joined) into a
// new grid, DEM gaps filled unless options keep them; see LoadTerrainInputs for the rules and
// the faults. With progress, the load reports how far it has come (Progress) and stops
// when asked: it then returns a fault of kind Cancelled ("cancelled") and nothing else,
// whatever it had read.
Result<TerrainGrid> LoadTerrain(const std::vector<std::string>& paths,
                                const LoadOptions& options = {}, Progress* progress = nullptr);

// Whether a glb of options carries the height colour ramp: with heightColours, or with
// texture coordinates from height (hypsometric) and no usable texture name.
bool GlbWantsRamp(const OutputOptions& options);

// Reads a colour ramp file (gdaldem color-relief; see ParseColourRamp): only a regular file of
// at most 1 MiB, opened without waiting (ReadColourRampFile). Faults: CannotOpen ("not a
// regular file", "cannot open: <reason>"), CannotRead, TooLarge ("a colour ramp file is at
// most 1 MiB"), BadRamp ("line N: ..."); each with path set.
Result<ColourRamp> LoadColourRamp(const std::string& path);

// Whether a and b name the same existing file, through links and other names for it too.
// Throws std::bad_alloc when the memory to compare them cannot be had: not knowing is not "no".
bool SameFile(const std::string& a, const std::string& b);

// Where a file written at path would be, as a name that two paths share exactly when they would
// write one file: the absolute name, "." and ".." taken out and the links of what exists
// followed ("x.glb", "./x.glb", "sub/../x.glb" and a link to x.glb give one place). A name
// that is not UTF-8, or that the system cannot resolve, is its own place. Throws
// std::bad_alloc when memory cannot be had.
std::string DestinationPlace(const std::string& path);
