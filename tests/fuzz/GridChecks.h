#pragma once

#include <cstddef>

#include "TerrainGrid.h"

// What every reader's fuzz target requires of whatever it was given.

// Aborts, naming what, unless condition holds: libFuzzer reports an abort together with the
// input that caused it, and a corpus replay fails on it.
void Require(bool condition, const char* what);

// Requires of a grid a reader returned what every successful read gives: usable, a block,
// finite spacing, every height finite (a height the reader left unset reads as NaN when the
// block came from kPoisonedBlocks) and none a gap marker (kWaterGapKm, kDataGapKm: the fill
// leaves none), rows without data marked for every row or for none, and
// every point as a model takes it (GridPoint) finite with a normal of unit length.
void RequireSoundGrid(const TerrainGrid& grid);

// A block source whose blocks come filled with NaN, so that RequireSoundGrid catches a height
// a reader never set. Blocks larger than 64 MiB are refused: grids beyond a few million points
// take the same paths as small ones but cost a fuzzing run far more, and a refusal takes the
// "not enough memory" path instead.
extern const GridBlockSource kPoisonedBlocks;
