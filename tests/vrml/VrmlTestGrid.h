#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "OutputBuffer.h"
#include "TerrainGrid.h"

// Every writer test builds terrainGrid by hand and gives its block back at the end.
class VrmlTestGrid : public ::testing::Test {
  protected:
    void TearDown() override;
};

// Fills terrainGrid with cols x rows vertices, vertex (i, j) from make(i, j), and marks it
// loaded. The normal (0, 1, 0) is set before make runs.
void BuildGrid(int cols, int rows, const std::function<void(GridVertex&, int, int)>& make);

// A grid laid out as the reader lays it out, 50 m cells, every height from height(i, j) in
// km, with s and t running 0..1 along and 1..0 across.
void BuildRegularGrid(int cols, int rows, const std::function<double(int, int)>& height);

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

// The whole content of a file; empty when it does not open.
std::string ReadWholeFile(const std::string& path);
