/*
 * Writes one small grid, flat but for a single far point, through WriteOrder once for each of
 * three mesh formats, and returns what was written.
 */
#include "FarModels.h"

#include <gtest/gtest.h>

#include "ModelFiles.h"
#include "VrmlTestGrid.h"

std::vector<FarModel> WriteFarModels(const std::string& folder, double extreme) {
    // Exaggerated ten times, the point stands at 8.8 * extreme. With extreme at kLargestFloat the
    // stored height, about 2.99e38, still fits a float, and ten times it does not.
    const TerrainGrid grid = RegularGrid(
        4, 3, [extreme](int i, int j) { return i == 1 && j == 1 ? extreme / 10.0 * 8.8 : 0.0125; });
    OutputOptions options;
    options.outCols = 4;
    options.outRows = 3;
    options.exaggeration = 10.0;
    options.writeNormals = true;
    options.writeTexCoords = true;
    options.hypsometric = true;
    std::vector<FarModel> models;
    for (const OutputFormat format : {OutputFormat::Vrml, OutputFormat::Glb, OutputFormat::Stl}) {
        const std::string path = folder + "/" + ModelName(format);
        const Result<WriteReport> report = WriteOrder(grid, Request(path, format, options));
        EXPECT_TRUE(report) << path << ": " << report.Failure().text;
        if (!report) break;
        models.push_back({format, path, report->triangles});
    }
    return models;
}
