#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Conversion.h"

// Model files of a grid with one height far beyond any ground: what the far-height tests and
// the programs that read them back look at.

// The largest float, the bound every format's numbers must keep.
constexpr double kLargestFloat = 3.4028234663852886e38;

struct FarModel {
    OutputFormat format;
    std::string path;
    int64_t triangles;
};

// Writes in folder, through the service as the fronts write them, a model in every format of
// 4 x 3 points of low ground whose middle point of the second row lies at extreme / 10 * 8.8
// km and is exaggerated ten times, with normals and height-tinted texture coordinates. The
// test fails (and the list is cut short) when a model is not written.
std::vector<FarModel> WriteFarModels(const std::string& folder, double extreme);
