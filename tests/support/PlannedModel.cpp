/*
 * Carries test options and grids through the service's planning to a written model or its figures.
 * PlanOf is the common path: it copies the grid with SharedGrid and plans on the copy, and
 * PlanAndWrite and EstimateOf build on its result. The checks use EXPECT, so a mismatch fails the
 * test but the helper still returns.
 */
#include "PlannedModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "SettingsText.h"

ModelRequest RequestOf(const OutputOptions& options) {
    ModelRequest request;
    ShownSettings& shown = request.shown;
    shown.intensityText = FormatReadout(options.intensity);
    shown.azimuthText = FormatReadout(options.azimuth);
    shown.altitudeText = FormatReadout(options.altitude);
    // The factor goes over in tenths: 1.5 becomes 15. A factor of 1.25 gives 12.5, rounded to 13,
    // and no longer matches when read back below.
    shown.exaggerationText =
        FormatExaggeration(static_cast<int>(std::lround(options.exaggeration * 10.0)));
    shown.outColsText = FormatOutputSize(options.outCols);
    shown.outRowsText = FormatOutputSize(options.outRows);
    shown.textureName = options.textureName;
    shown.writeTexCoords = options.writeTexCoords;
    shown.hypsometric = options.hypsometric;
    shown.writeNormals = options.writeNormals;
    shown.writeSea = options.writeSea;
    // Also turns on the size comparison in PlanOf.
    request.sizeChosen = true;
    request.maxErrorMetres = options.maxErrorMetres;
    request.maxTriangles = options.maxTriangles;
    request.heightColours = options.heightColours;
    // Reads the texts back and compares exactly, so a value that its text rounds fails here rather
    // than skewing a later result.
    const OutputOptions shownOptions = OptionsFromShownSettings(shown);
    EXPECT_EQ(shownOptions.exaggeration, options.exaggeration) << "a factor the dialog cannot show";
    EXPECT_EQ(shownOptions.intensity, options.intensity);
    EXPECT_EQ(shownOptions.azimuth, options.azimuth);
    EXPECT_EQ(shownOptions.altitude, options.altitude);
    return request;
}

std::shared_ptr<const TerrainGrid> SharedGrid(const TerrainGrid& grid) {
    // A grid without heights is copied without them, its other fields still carried over.
    TerrainGrid copy = grid.heights ? MakeGrid(grid.cols, grid.rows) : TerrainGrid();
    if (grid.heights) {
        EXPECT_TRUE(copy.heights) << "no memory for a copy of the grid";
        // One copy from row 0 covers the whole grid, which relies on the rows lying end to end.
        // EXPECT does not stop the function, so the null test is needed as well.
        if (copy.heights) std::memcpy(copy.Row(0), grid.Row(0), grid.PointCount() * sizeof(float));
    }
    copy.cols = grid.cols;
    copy.rows = grid.rows;
    copy.cellSizeX = grid.cellSizeX;
    copy.cellSizeY = grid.cellSizeY;
    copy.halfWidth = grid.halfWidth;
    copy.halfDepth = grid.halfDepth;
    copy.bounds = grid.bounds;
    copy.scaledAtNorth = grid.scaledAtNorth;
    copy.rowWithoutData = grid.rowWithoutData;
    copy.noData = grid.noData;
    copy.usable = grid.usable;
    copy.sourcePath = grid.sourcePath;
    copy.inputs = grid.inputs;
    copy.products = grid.products;
    return std::make_shared<const TerrainGrid>(std::move(copy));
}

Result<ModelPlan> PlanOf(const TerrainGrid& grid, const ModelRequest& request, FormatSet formats) {
    Result<ModelPlan> plan = PlanModel(SharedGrid(grid), request, formats);
    // A refused plan skips the comparison and is returned as it is, so that tests can examine the
    // failure.
    if (plan && request.sizeChosen) {
        const OutputOptions asked = OptionsFromShownSettings(request.shown);
        EXPECT_EQ(plan->options.outCols, asked.outCols) << "the service normalised the size";
        EXPECT_EQ(plan->options.outRows, asked.outRows) << "the service normalised the size";
    }
    return plan;
}

Result<WriteReport> PlanAndWrite(const TerrainGrid& grid, const ModelRequest& request,
                                 OutputFormat format, const std::string& path) {
    const Result<ModelPlan> plan = PlanOf(grid, request, format);
    // A planning failure becomes the result, and nothing is written.
    if (!plan) return plan.Failure();
    return WriteModel(plan.Value(), format, path);
}

Result<ModelEstimate> EstimateOf(const TerrainGrid& grid, const ModelRequest& request) {
    const Result<ModelPlan> plan = PlanOf(grid, request);
    if (!plan) return plan.Failure();
    return EstimateModel(plan.Value());
}
