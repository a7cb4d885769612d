#pragma once

#include <memory>
#include <string>

#include "Conversion.h"

// Models through the service as both fronts ask for them: a request made of options, planned
// on a grid, then written or measured.

// A request whose options, once the service has worked them out for an area at least the
// output size, are options: every setting as the dialog shows it, the size as chosen. A setting
// the dialog cannot show (a factor that is not a multiple of 0.1) fails the test.
ModelRequest RequestOf(const OutputOptions& options);

// A copy of grid, shared as the service takes grids.
std::shared_ptr<const TerrainGrid> SharedGrid(const TerrainGrid& grid);

// request planned on a copy of grid for formats. With sizeChosen, an output size the service
// normalised to another (below 10, beyond the area) fails the test: the caller meant the size
// it gave.
Result<ModelPlan> PlanOf(const TerrainGrid& grid, const ModelRequest& request,
                         FormatSet formats = FormatSet::All());

// request planned for format on a copy of grid and written at path.
Result<WriteReport> PlanAndWrite(const TerrainGrid& grid, const ModelRequest& request,
                                 OutputFormat format, const std::string& path);

// The figures of request on a copy of grid.
Result<ModelEstimate> EstimateOf(const TerrainGrid& grid, const ModelRequest& request);
