// A GeoTIFF written by the service and loaded again is the grid it was written from: every
// model made of it has the bytes of the model made of the original input, for DEM downloads
// of every spacing, their gaps filled or kept, the whole grid or an area of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Conversion.h"
#include "ModelFiles.h"
#include "TestFiles.h"

namespace {

const std::string kData = GSI_TEST_DATA;

void ExpectSameGrid(const TerrainGrid& read, const TerrainGrid& written) {
    ASSERT_EQ(read.cols, written.cols);
    ASSERT_EQ(read.rows, written.rows);
    EXPECT_EQ(read.bounds.south, written.bounds.south);
    EXPECT_EQ(read.bounds.west, written.bounds.west);
    EXPECT_EQ(read.bounds.north, written.bounds.north);
    EXPECT_EQ(read.bounds.east, written.bounds.east);
    EXPECT_EQ(read.cellSizeX, written.cellSizeX);
    EXPECT_EQ(read.cellSizeY, written.cellSizeY);
    EXPECT_EQ(read.halfWidth, written.halfWidth);
    EXPECT_EQ(read.halfDepth, written.halfDepth);
    EXPECT_EQ(read.scaledAtNorth, written.scaledAtNorth);
    std::size_t differ = 0;
    for (std::size_t k = 0; k < written.PointCount(); ++k)
        differ += read.heights[k] != written.heights[k];
    EXPECT_EQ(differ, 0u) << "of " << written.PointCount() << " heights";
}

TEST(GeoTiffRoundTrip, AWrittenGeoTiffGivesBackTheSameModels) {
    const std::string folder = FreshFolder("geotiff-round-trip");
    const struct {
        const char* input;
        bool keepGaps;
        const char* mesh;  // an area, or none
    } cases[] = {
        {"FG-GML-5238-74-00-DEM5A-river.zip", false, nullptr},
        {"FG-GML-5238-74-00-DEM5A-river.zip", true, nullptr},
        {"FG-GML-3926-76-DEM10B-20161001.zip", false, nullptr},
        {"FG-GML-3926-76-DEM10B-20161001.zip", false, "39267645"},
        {"FG-GML-3624-30-98-DEM5B-20170202.xml", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input) + (c.keepGaps ? ", gaps kept" : "") +
                     (c.mesh ? std::string(", mesh ") + c.mesh : ""));
        LoadOptions load;
        load.keepGaps = c.keepGaps;
        const Result<TerrainGrid> dem = LoadTerrain({kData + "/" + c.input}, load);
        ASSERT_TRUE(dem.Ok()) << dem.Failure().text;
        OutputOptions options;
        options.outCols = 100;  // within the 3rd mesh's 113 x 75 points
        options.outRows = 70;
        options.writeNormals = true;
        // The models' options; the GeoTIFF holds every point of the area whatever they are.
        ModelOrder tif = Request(folder + "/grid.tif", OutputFormat::Tif, options);
        if (c.mesh) {
            const Result<GridArea> area = AreaOfMeshCode(dem.Value(), c.mesh);
            ASSERT_TRUE(area.Ok()) << area.Failure().text;
            tif.area = area.Value();
        }
        const Result<WriteReport> written = WriteOrder(dem.Value(), tif);
        ASSERT_TRUE(written.Ok()) << written.Failure().text;
        EXPECT_EQ(written->bytes, ReadWholeFile(tif.path).size());
        ModelOrder exact = tif;
        exact.exactRasterBytes = true;
        const Result<ModelEstimate> estimate = EstimateOrder(dem.Value(), exact);
        ASSERT_TRUE(estimate.Ok());
        EXPECT_EQ(estimate->tifBytes, written->bytes);
        EXPECT_TRUE(estimate->tifBytesExact);

        // The original's model is made of the grid of the area, as a file of it alone gives.
        const Result<TerrainGrid> original = tif.area
                                                 ? CropGrid(dem.Value(), *tif.area)
                                                 : CropGrid(dem.Value(), WholeGrid(dem.Value()));
        ASSERT_TRUE(original.Ok());
        const Result<TerrainGrid> read = LoadTerrain({tif.path});
        ASSERT_TRUE(read.Ok()) << read.Failure().text;
        ExpectSameGrid(read.Value(), original.Value());
        ASSERT_EQ(read->inputs.size(), 1u);
        EXPECT_EQ(read->inputs[0].kind, "GeoTIFF");

        for (const OutputFormat format :
             {OutputFormat::Vrml, OutputFormat::Glb, OutputFormat::Stl}) {
            const ModelOrder fromDem =
                Request(folder + "/dem" + FormatExtension(format), format, options);
            const ModelOrder fromTif =
                Request(folder + "/tif" + FormatExtension(format), format, options);
            ASSERT_TRUE(WriteOrder(original.Value(), fromDem).Ok());
            ASSERT_TRUE(WriteOrder(read.Value(), fromTif).Ok());
            EXPECT_TRUE(ReadWholeFile(fromDem.path) == ReadWholeFile(fromTif.path))
                << FormatWord(format) << " files differ";
        }
    }
}

}  // namespace
