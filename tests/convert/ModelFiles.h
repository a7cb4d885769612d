#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Conversion.h"
#include "GlbWriter.h"
#include "PlannedModel.h"
#include "PreparedMesh.h"

// Files and folders for the conversion service's tests.

// A fresh, empty folder for one test in the test temporary directory (its earlier content,
// if any, removed).
std::string FreshFolder(const std::string& name);

// The names in folder, sorted; "." and ".." left out.
std::vector<std::string> FilesIn(const std::string& folder);

// Writes bytes as the whole content of path; fails the test when it cannot.
void PutFile(const std::string& path, const std::string& bytes);

// A model the tests ask the service for: where and in which format, the options the service is
// to work out, and what the request holds besides. Planned and written (WriteOrder) or
// measured (EstimateOrder) as both fronts ask for them.
struct ModelOrder {
    std::string path;
    OutputFormat format = OutputFormat::Vrml;
    OutputOptions options;  // the size as chosen, unless simplifyEveryPoint
    PrintOptions print;
    std::string texturePath;  // empty: the texture name beside path, as the converter reads it
    bool textureRequired = false;
    std::vector<std::string> inputs;
    std::optional<ColourRamp> colourRamp;
    std::string colourRampPath;    // where colourRamp was read from
    std::optional<GridArea> area;  // cells of the grid; absent: the whole grid
    // The size not chosen: the service proposes min(area, 80) for the uniform grid, and a
    // simplified glb or STL starts from every point of the area.
    bool simplifyEveryPoint = false;
    bool exactRasterBytes = false;   // the figures' GeoTIFF size exact, as --info asks
    bool exactPackageBytes = false;  // ... and the 3MF's

    // The request the fronts would hand over for it.
    ModelRequest ToRequest() const;
};

// An order to write format at path with options; print and texture path at their defaults.
ModelOrder Request(const std::string& path, OutputFormat format, const OutputOptions& options);

// order planned for its format on grid and written at its path.
Result<WriteReport> WriteOrder(const TerrainGrid& grid, const ModelOrder& order);

// order's figures: planned for every format on grid and estimated.
Result<ModelEstimate> EstimateOrder(const TerrainGrid& grid, const ModelOrder& order);

// The facets of the one-tile solid of mesh, shaped (the sea left out) or the rectangle.
int64_t SolidFacets(const PreparedMesh& mesh, bool shaped);

// The bytes the format's encoder makes of mesh for order (a model format, not tif), in
// memory (image: the glb's embedded texture, if any).
std::string Encoded(const PreparedMesh& mesh, const ModelOrder& order,
                    const GlbImage* image = nullptr);

// The name a model of format is given in the tests: "model" and the format's extension.
std::string ModelName(OutputFormat format);
