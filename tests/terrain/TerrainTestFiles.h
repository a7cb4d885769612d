#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "TerrainGrid.h"

// Every terrain test starts from a grid as the process has it before any load, with the
// default block source and no cursor hook, and gives its block back at the end.
class FreshGrid : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// The corners of the 1:25 000 sheet used throughout: 35 00 00 N 139 00 00 E to
// 35 05 00 N 139 07 30 E, as the header writes them (columns 29-56).
inline constexpr std::string_view kSheetCorners = "0350000139000003505001390730";

// A path in the test temporary directory, unique to this process and name.
std::string TempPath(const std::string& name);

// Writes content to path byte for byte; fails the test when it cannot.
void WriteFile(const std::string& path, std::string_view content);

// A header line without its line end: a filler up to column 23, the point and row counts as
// given (3 characters each), the corners (28 characters), blanks up to column 225, then the
// row flags. Counts may be given as raw text to test odd fields.
std::string HeaderLine(std::string_view colsField, std::string_view rowsField,
                       std::string_view corners, std::string_view flags);
std::string HeaderLine(int cols, int rows, std::string_view corners, std::string_view flags);

// A data line without its line end: mesh code and row number, then each height as "%5d".
std::string DataLine(const std::vector<int>& heights);

// The record of column i and row j of the current grid.
const GridVertex& VertexAt(int i, int j);

// True when every field of the record is +0.
bool AllZero(const GridVertex& v);

// True when the record is that of a row without a data line: every field +0 but ny, which is
// 1 (such rows face up like every other vertex before the normal pass).
bool RowWithoutLine(const GridVertex& v);
