#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "OutputBuffer.h"
#include "OutputOptions.h"
#include "PreparedMesh.h"
#include "TerrainGrid.h"
#include "TestFiles.h"

// The writer tests' terrain: grids laid out as the readers lay them out, the meshes prepared
// from them, and meshes built by hand where a test needs vertex records no grid would give.

// A usable grid of cols x rows points laid out as the readers lay one out: 50 m cells both
// ways, the sheet centred on the origin, the height of column i and row j height(i, j) km.
TerrainGrid RegularGrid(int cols, int rows, const std::function<double(int, int)>& height);

// The mesh of grid that options ask for (PrepareMesh).
PreparedMesh MeshOf(const TerrainGrid& grid, const OutputOptions& options);

// The mesh of grid at outCols x outRows, every other option at its initial value but
// writeSea as given.
PreparedMesh MeshOf(const TerrainGrid& grid, int outCols, int outRows, bool writeSea = true);

// A mesh of cols x rows output vertices made by hand: vertex (c, r) from make(v, c, r), the
// normal (0, 1, 0) set before make runs; every grid row and column picked once, in order, 50 m
// cells, the given factor, and a land mask (IsLand) unless writeSea.
PreparedMesh HandMesh(int cols, int rows, const std::function<void(GridVertex&, int, int)>& make,
                      double exaggeration = 1.0, bool writeSea = true);

// What write puts into an OutputBuffer, flushed.
std::string Captured(const std::function<void(OutputBuffer&)>& write);

// Checks that two long texts are equal; on a difference it reports the first differing line
// instead of the full diff (which, for documents of many thousands of lines, would take more
// memory than the machine has).
::testing::AssertionResult SameText(const std::string& actual, const std::string& expected);

// The lines of text, each without its "\n" (a last line without one included).
std::vector<std::string> Lines(const std::string& text);

// A path in the test temporary directory, unique to this process and name.
std::string TempPath(const std::string& name);
