#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "TerrainGrid.h"

// Every mesh-file test reads into blocks from PoisonedBlocks: each comes filled with NaN, so a
// height the reader leaves unset shows, and blocks are counted as they come and go back. The
// default source is restored at the end.
class PoisonedBlocks : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    static inline int takes = 0;
    static inline std::vector<void*> given;     // blocks handed out, in order
    static inline std::vector<void*> returned;  // blocks given back, in order
    static const GridBlockSource source;
};

// True when every height of the grid is finite (no height left as the block came).
bool EveryHeightSet(const TerrainGrid& grid);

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

// The height, km, that a field of the given tenths of a metre reads as (sea below -9000).
float Km(int tenths);
