// The service's area and estimate: a model of part of a grid is the model of that part alone,
// a mesh code takes its mesh's cells, and an estimate is what the file then written holds.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "BlockMemory.h"
#include "Conversion.h"
#include "GridLayout.h"
#include "ModelFiles.h"
#include "VrmlTestGrid.h"

namespace {

constexpr OutputFormat kFormats[] = {OutputFormat::Vrml, OutputFormat::Glb,     OutputFormat::Stl,
                                     OutputFormat::Tif,  OutputFormat::ThreeMf, OutputFormat::Html};

// Two by two 3rd meshes (53380400, 01, 10, 11) of 15 x 10 points each: 3" x 3" cells.
constexpr double kSouth = 127200;
constexpr double kWest = 498600;
constexpr double kNorth = kSouth + 60;
constexpr double kEast = kWest + 90;
constexpr int32_t kCols = 30;
constexpr int32_t kRows = 20;

// The height of column i and row j, km: sea in the north-west corner, and a row of values
// whose text is one character longer once rounded (-9.9999996 km is "-10.000000"), which
// only an exact count of the VRML numbers gets right.
double Height(int i, int j) {
    if (i + j < 6) return -0.001;
    if (j == 10) {
        switch (i % 5) {
            case 0:
                return -9.9999996;
            case 1:
                return 99.9999996;
            case 2:
                return -0.0000001;
            case 3:
                return 9.99999996;
            default:
                break;
        }
    }
    return 0.01 * (i + j) + 0.0003 * i * j;
}

TerrainGrid JoinedGrid() {
    TerrainGrid grid = MakeGrid(kCols, kRows);
    for (int32_t j = 0; j < kRows; ++j) {
        for (int32_t i = 0; i < kCols; ++i) grid.Row(j)[i] = static_cast<float>(Height(i, j));
    }
    SetGridSpacing(grid, kSouth, kWest, kNorth, kEast);
    grid.usable = true;
    return grid;
}

// rows x cols points of grid from (firstRow, firstCol), copied point by point, and placed by
// the corners of those cells worked out here: the grid a file of just that part would give.
TerrainGrid HandCrop(const TerrainGrid& grid, int32_t firstRow, int32_t firstCol, int32_t rows,
                     int32_t cols) {
    TerrainGrid part = MakeGrid(cols, rows);
    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t i = 0; i < cols; ++i) part.Row(j)[i] = grid.Height(firstRow + j, firstCol + i);
    }
    const double cell = 3;
    SetGridSpacing(part, kNorth - (firstRow + rows) * cell, kWest + firstCol * cell,
                   kNorth - firstRow * cell, kWest + (firstCol + cols) * cell);
    part.usable = true;
    return part;
}

OutputOptions Options(int outCols, int outRows) {
    OutputOptions options;
    options.outCols = outCols;
    options.outRows = outRows;
    return options;
}

// The three numbers after "key":[ in a glb's JSON.
std::vector<double> JsonTriple(const std::string& glb, const std::string& key) {
    std::vector<double> values;
    std::string::size_type at = glb.find("\"" + key + "\":[");
    if (at == std::string::npos) return values;
    const char* p = glb.c_str() + at + key.size() + 4;
    for (int k = 0; k < 3; ++k) {
        char* end = nullptr;
        values.push_back(std::strtod(p, &end));
        p = end + 1;
    }
    return values;
}

// The largest x, y and z of an STL file's corners (its smallest are 0).
std::vector<float> StlMaxima(const std::string& stl) {
    std::vector<float> maxima(3, 0.0f);
    for (std::size_t facet = 84; facet + 50 <= stl.size(); facet += 50) {
        for (std::size_t k = 0; k < 9; ++k) {
            float value;
            std::memcpy(&value, stl.data() + facet + 12 + 4 * k, 4);
            maxima[k % 3] = std::max(maxima[k % 3], value);
        }
    }
    return maxima;
}

// The sizes of the height blocks taken while a counting source is installed.
std::vector<std::size_t> blocksTaken;

void* CountedTake(std::size_t bytes) {
    blocksTaken.push_back(bytes);
    return TakeBlock(bytes);
}

const GridBlockSource kCountingSource{CountedTake, GiveBlock};

}  // namespace

// An estimate is what the files then hold: every format's bytes exactly, the triangles and
// facets the reports count, the solid's size from the written corners, the extent and heights
// from the glb's bounds.
TEST(AreaEstimate, EstimateIsWhatTheFilesHold) {
    const TerrainGrid grid = JoinedGrid();
    const std::string folder = FreshFolder("estimate");
    const unsigned char pixels[4 * 4 * 3] = {};
    ASSERT_NE(stbi_write_png((folder + "/relief.png").c_str(), 4, 4, 3, pixels, 12), 0);
    struct Case {
        const char* name;
        OutputOptions options;
        bool area;
        bool everyPoint = false;  // the simplified files from every point of the grid
    };
    std::vector<Case> cases;
    cases.push_back({"every point", Options(kCols, kRows), false});
    cases.push_back({"sampled", Options(17, 13), false});
    Case lists{"normals and texture coordinates", Options(kCols, kRows), false};
    lists.options.writeNormals = true;
    lists.options.writeTexCoords = true;
    cases.push_back(lists);
    Case tint{"height tint, factor 2.5", Options(23, 20), false};
    tint.options.writeTexCoords = true;
    tint.options.hypsometric = true;
    tint.options.exaggeration = 2.5;
    cases.push_back(tint);
    Case land{"land only, no light", Options(kCols, kRows), false};
    land.options.writeSea = false;
    land.options.intensity = 0;
    cases.push_back(land);
    Case embedded{"an embedded texture", Options(12, 12), false};
    embedded.options.writeTexCoords = true;
    embedded.options.textureName = "relief.png";
    cases.push_back(embedded);
    Case missing{"a texture that cannot be read", Options(12, 12), false};
    missing.options.writeTexCoords = true;
    missing.options.textureName = "missing.png";
    cases.push_back(missing);
    Case part{"an area, land only", Options(14, 10), true};
    part.options.writeSea = false;
    part.options.writeNormals = true;
    cases.push_back(part);
    // Simplified: the glb and the solid are (VRML stays the grid), the solid with its sea.
    Case simplified{"simplified", Options(kCols, kRows), false};
    simplified.options.maxErrorMetres = 0.5;
    cases.push_back(simplified);
    Case budget{"simplified land to a budget, coloured", Options(kCols, kRows), false};
    budget.options.maxTriangles = 60;
    budget.options.writeSea = false;
    budget.options.heightColours = true;
    budget.options.writeNormals = true;
    cases.push_back(budget);
    // The size not chosen: the VRML file is the uniform grid of the size proposed for the
    // area (min(area, 80)) while the glb and the solid are simplified from its every point.
    Case everyPoint{"simplified from every point of the area", Options(17, 13), true, true};
    everyPoint.options.maxErrorMetres = 0.5;
    cases.push_back(everyPoint);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelOrder request = Request(folder + "/model", OutputFormat::Vrml, c.options);
        request.print.printSize = 123.4;
        request.print.base = 3.5;
        if (c.area) request.area = GridArea{2, 3, 15, 21};
        request.simplifyEveryPoint = c.everyPoint;
        const Result<ModelEstimate> estimate = EstimateOrder(grid, request);
        ASSERT_TRUE(estimate) << estimate.Failure().text;
        const ModelEstimate& e = estimate.Value();
        EXPECT_EQ(e.outCols, c.everyPoint ? 21 : c.options.outCols);
        EXPECT_EQ(e.outRows, c.everyPoint ? 15 : c.options.outRows);
        if (c.everyPoint) {
            EXPECT_EQ(e.simplifiedCols, 21);
            EXPECT_EQ(e.simplifiedRows, 15);
        }
        for (const OutputFormat format : kFormats) {
            request.format = format;
            request.path = folder + "/" + ModelName(format);
            const Result<WriteReport> report = WriteOrder(grid, request);
            ASSERT_TRUE(report) << report.Failure().text;
            const std::string content = ReadWholeFile(request.path);
            const bool simplifiedFile = c.options.Simplifies() && format != OutputFormat::Vrml;
            if (format == OutputFormat::Tif) {
                // The raster is the area's every point, whatever the output size.
                EXPECT_EQ(report->outCols, c.area ? 21 : kCols);
                EXPECT_EQ(report->outRows, c.area ? 15 : kRows);
            } else {
                EXPECT_EQ(report->outCols, simplifiedFile ? e.simplifiedCols : e.outCols);
                EXPECT_EQ(report->outRows, simplifiedFile ? e.simplifiedRows : e.outRows);
            }
            switch (format) {
                case OutputFormat::Vrml:
                    EXPECT_EQ(content.size(), e.vrmlBytes);
                    EXPECT_EQ(report->triangles, e.triangles);
                    break;
                case OutputFormat::Glb: {
                    EXPECT_EQ(content.size(), e.glbBytes);
                    if (c.options.Simplifies()) {
                        // A simplified surface need not keep the highest and lowest points.
                        EXPECT_EQ(report->triangles, e.simplifiedTriangles);
                        EXPECT_LT(e.simplifiedTriangles,
                                  2 * (e.simplifiedCols - 1) * (e.simplifiedRows - 1));
                        EXPECT_EQ(report->errorMetres, e.errorMetres);
                        break;
                    }
                    EXPECT_EQ(report->triangles, e.triangles);
                    const std::vector<double> low = JsonTriple(content, "min");
                    const std::vector<double> high = JsonTriple(content, "max");
                    ASSERT_EQ(low.size(), 3u);
                    ASSERT_EQ(high.size(), 3u);
                    EXPECT_NEAR(high[0] - low[0], e.widthKm * 1000, 1e-3);
                    EXPECT_NEAR(high[2] - low[2], e.depthKm * 1000, 1e-3);
                    const double factor = c.options.exaggeration;
                    EXPECT_NEAR(low[1], e.lowestMetres * factor, 1e-6 * std::abs(low[1]) + 1e-3);
                    EXPECT_NEAR(high[1], e.highestMetres * factor, 1e-6 * std::abs(high[1]) + 1e-3);
                    break;
                }
                case OutputFormat::Stl: {
                    EXPECT_EQ(content.size(), e.stlBytes);
                    EXPECT_EQ(report->triangles, e.stlFacets);
                    const std::vector<float> maxima = StlMaxima(content);
                    EXPECT_EQ(maxima[0], e.printWidthMm);
                    EXPECT_EQ(maxima[1], e.printDepthMm);
                    EXPECT_EQ(maxima[2], e.printHeightMm);
                    EXPECT_FLOAT_EQ(std::max(maxima[0], maxima[1]), 123.4f);
                    break;
                }
                case OutputFormat::Tif:
                    EXPECT_EQ(content.size(), e.tifBytes);
                    EXPECT_EQ(report->triangles, 0);
                    break;
                case OutputFormat::ThreeMf:
                    // The STL's solid, packed: every facet a triangle, the size exact.
                    EXPECT_TRUE(e.threeMfBytesExact);
                    EXPECT_EQ(content.size(), e.threeMfBytes);
                    EXPECT_EQ(report->triangles, e.stlFacets);
                    break;
                case OutputFormat::Html:
                    EXPECT_EQ(content.size(), e.htmlBytes);
                    EXPECT_EQ(report->triangles,
                              c.options.Simplifies() ? e.simplifiedTriangles : e.triangles);
                    break;
            }
        }
    }
}

// Without a grid, or with an area outside it, nothing is estimated, as nothing is written; a
// sheet without extent makes no solid and no glb, which the estimate says with zeros.
TEST(AreaEstimate, EstimateRefusesWhatWritingRefuses) {
    ModelOrder request = Request("model.wrl", OutputFormat::Vrml, Options(10, 10));
    const Result<ModelEstimate> empty = EstimateOrder(TerrainGrid{}, request);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.Failure().kind, FaultKind::CannotWrite);
    const TerrainGrid grid = JoinedGrid();
    request.area = GridArea{19, 0, 2, 2};
    const Result<ModelEstimate> outside = EstimateOrder(grid, request);
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.Failure().kind, FaultKind::BadArea);

    TerrainGrid flat = JoinedGrid();
    SetGridSpacing(flat, kSouth, kWest, kSouth, kEast);
    request.area.reset();
    const Result<ModelEstimate> noSolid = EstimateOrder(flat, request);
    ASSERT_TRUE(noSolid);
    EXPECT_EQ(noSolid->stlFault.kind, FaultKind::NoExtent);
    EXPECT_FALSE(noSolid->vrmlFault);
    EXPECT_EQ(noSolid->glbFault.kind, FaultKind::NoExtent);
    EXPECT_EQ(noSolid->stlBytes, 0u);
    EXPECT_EQ(noSolid->stlFacets, 0);
    EXPECT_EQ(noSolid->printWidthMm, 0.0);
    EXPECT_GT(noSolid->vrmlBytes, 0u);
    EXPECT_EQ(noSolid->glbBytes, 0u);
}

// A model of an area is the model of that area's grid alone, in every format; an area that
// does not lie within the grid writes nothing.
TEST(AreaEstimate, AreaIsWrittenAsThePartAlone) {
    const TerrainGrid grid = JoinedGrid();
    const std::string folder = FreshFolder("area");
    const struct {
        const char* name;
        int32_t firstRow, firstCol, rows, cols;
    } areas[] = {
        {"across both tile borders", 5, 10, 10, 15},
        {"one tile", 0, 15, 10, 15},
        {"a strip along the south edge", 17, 0, 3, 30},
        {"the whole grid", 0, 0, 20, 30},
    };
    for (const auto& a : areas) {
        SCOPED_TRACE(a.name);
        const TerrainGrid part = HandCrop(grid, a.firstRow, a.firstCol, a.rows, a.cols);
        for (const OutputFormat format : kFormats) {
            OutputOptions options = Options(std::min(a.cols, 12), a.rows);
            options.writeNormals = true;
            options.writeTexCoords = true;
            ModelOrder request = Request(folder + "/area" + ModelName(format), format, options);
            request.area = GridArea{a.firstRow, a.firstCol, a.rows, a.cols};
            ASSERT_TRUE(WriteOrder(grid, request));
            ModelOrder alone = request;
            alone.area.reset();
            alone.path = folder + "/alone" + ModelName(format);
            ASSERT_TRUE(WriteOrder(part, alone));
            EXPECT_TRUE(ReadWholeFile(request.path) == ReadWholeFile(alone.path))
                << ModelName(format);
        }
    }
    ModelOrder request = Request(folder + "/outside.wrl", OutputFormat::Vrml, Options(10, 10));
    request.area = GridArea{0, 25, 5, 10};
    const Result<WriteReport> refused = WriteOrder(grid, request);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Failure().kind, FaultKind::BadArea);
    EXPECT_EQ(refused.Failure().path, "");  // the area's fault, found before any file
    EXPECT_EQ(FilesIn(folder).size(), 2 * std::size(kFormats));  // the area and alone files only
}

// A mesh code takes its mesh's cells: a 3rd mesh exactly one tile, a 2nd or 1st mesh as much
// of the grid as it covers; other codes and meshes elsewhere are refused.
TEST(AreaEstimate, MeshCodesTakeTheirMesh) {
    const TerrainGrid grid = JoinedGrid();
    const struct {
        const char* code;
        int32_t firstRow, firstCol, rows, cols;
    } meshes[] = {
        {"53380400", 10, 0, 10, 15},   {"53380401", 10, 15, 10, 15}, {"53380410", 0, 0, 10, 15},
        {"53380411", 0, 15, 10, 15},   {"533804", 0, 0, 20, 30},     {"5338", 0, 0, 20, 30},
        {" 53380411 ", 0, 15, 10, 15},
    };
    for (const auto& m : meshes) {
        SCOPED_TRACE(m.code);
        const Result<GridArea> area = AreaOfMeshCode(grid, m.code);
        ASSERT_TRUE(area) << area.Failure().text;
        EXPECT_EQ(area->firstRow, m.firstRow);
        EXPECT_EQ(area->firstCol, m.firstCol);
        EXPECT_EQ(area->rows, m.rows);
        EXPECT_EQ(area->cols, m.cols);
    }
    const struct {
        const char* code;
        std::string text;
    } refused[] = {
        {"5338040",
         "\"5338040\" is not a mesh code: it has 7 digits, where a mesh code has 4, "
         "6 or 8"},
        {"53388400",
         "\"53388400\" is not a mesh code: its 5th digit is 8, where a 2nd mesh's "
         "two digits run from 0 to 7"},
        {"5338-04", "\"5338-04\" is not a mesh code: its 5th character is not a digit"},
        {"53\x1B[2J", "\"53\\u001B[2J\" is not a mesh code: its 3rd character is not a digit"},
        {"53380402",
         "the area lies outside the grid, whose corners are 35.333333333,138.5 "
         "(south-west) and 35.35,138.525 (north-east)"},
        {"5339",
         "the area lies outside the grid, whose corners are 35.333333333,138.5 "
         "(south-west) and 35.35,138.525 (north-east)"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.code);
        const Result<GridArea> area = AreaOfMeshCode(grid, r.code);
        ASSERT_FALSE(area);
        EXPECT_EQ(area.Failure().kind, FaultKind::BadArea);
        EXPECT_EQ(area.Failure().text, r.text);
    }
}

// A model or estimate of an area copies the heights of that area alone, once; the whole grid,
// as an area or without one, is used where it lies and copies nothing.
TEST(AreaEstimate, AreaCopiesItsOwnCellsOnly) {
    // Shared before counting: the service takes its grid so.
    const std::shared_ptr<const TerrainGrid> grid = SharedGrid(JoinedGrid());
    const std::string folder = FreshFolder("copies");
    const struct {
        const char* name;
        std::optional<GridArea> area;
        std::vector<std::size_t> blocks;
    } cases[] = {
        {"a part", GridArea{5, 10, 10, 15}, {10 * 15 * sizeof(float)}},
        {"a strip along the south edge", GridArea{18, 0, 2, 30}, {2 * 30 * sizeof(float)}},
        {"the whole grid as an area", GridArea{0, 0, kRows, kCols}, {}},
        {"no area", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const OutputFormat format : kFormats) {
            ModelOrder order =
                Request(folder + "/copy" + ModelName(format), format, Options(12, 2));
            order.area = c.area;
            order.simplifyEveryPoint = true;  // the size proposed for each area
            const ModelRequest request = order.ToRequest();
            blocksTaken.clear();
            SetGridBlockSource(&kCountingSource);
            const Result<ModelPlan> plan = PlanModel(grid, request, format);
            const bool written = plan && WriteModel(plan.Value(), format, order.path).Ok();
            SetGridBlockSource(nullptr);
            ASSERT_TRUE(written);
            EXPECT_EQ(blocksTaken, c.blocks) << ModelName(format);
        }
        ModelOrder order = Request(folder + "/estimate", OutputFormat::Vrml, Options(12, 2));
        order.area = c.area;
        order.simplifyEveryPoint = true;
        const ModelRequest request = order.ToRequest();
        blocksTaken.clear();
        SetGridBlockSource(&kCountingSource);
        const Result<ModelPlan> plan = PlanModel(grid, request, FormatSet::All());
        if (plan) EstimateModel(plan.Value());
        const bool estimated = plan.Ok();
        SetGridBlockSource(nullptr);
        ASSERT_TRUE(estimated);
        EXPECT_EQ(blocksTaken, c.blocks) << "estimate";
    }
}
