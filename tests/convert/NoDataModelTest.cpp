// Models of a download with points without data (InlandMosaicZip): the files hold them at the
// sea marker, byte for byte as if the grid did not tell them from the sea, while the figures
// leave them out of the heights and give their share of the area.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Conversion.h"
#include "GsiTestFiles.h"
#include "PlannedModel.h"
#include "TerrainInput.h"
#include "TestFiles.h"

namespace {

class NoDataModel : public ::testing::Test {
  protected:
    void SetUp() override {
        path = GsiTempPath("FG-GML-5238-74-DEM5A.zip");
        WriteBytes(path, InlandMosaicZip());
        Result<TerrainGrid> loaded = LoadTerrainInputs({path});
        ASSERT_TRUE(loaded) << loaded.Failure().text;
        grid = std::move(loaded.Value());
        ASSERT_EQ(grid.cols, kInlandCols);
        ASSERT_TRUE(grid.AnyWithoutData());
    }

    // The request of every point at its own size, the sea kept or not, simplified to a bound
    // or not.
    ModelRequest Request(bool writeSea, double maxErrorMetres) const {
        OutputOptions options;
        options.outCols = grid.cols;
        options.outRows = grid.rows;
        options.writeSea = writeSea;
        options.maxErrorMetres = maxErrorMetres;
        return RequestOf(options);
    }

    std::string path;
    TerrainGrid grid;
};

TEST_F(NoDataModel, FilesAreThoseOfTheGridThatDoesNotTellNoDataFromTheSea) {
    // The same grid with no point marked: every point at the marker reads as the sea.
    Result<TerrainGrid> loaded = LoadTerrainInputs({path});
    ASSERT_TRUE(loaded);
    TerrainGrid unmarked = std::move(loaded.Value());
    unmarked.noData = PointBits();
    ASSERT_FALSE(unmarked.AnyWithoutData());
    const OutputFormat formats[] = {OutputFormat::Vrml, OutputFormat::Glb, OutputFormat::Stl};
    for (const bool writeSea : {true, false}) {
        for (const double maxError : {0.0, 1.0}) {
            for (const OutputFormat format : formats) {
                SCOPED_TRACE(std::string(writeSea ? "sea kept" : "sea left out") +
                             (maxError > 0 ? ", simplified" : "") + ", format " +
                             std::to_string(static_cast<int>(format)));
                const std::string marked = GsiTempPath("marked.model");
                const std::string plain = GsiTempPath("plain.model");
                ASSERT_TRUE(PlanAndWrite(grid, Request(writeSea, maxError), format, marked));
                ASSERT_TRUE(PlanAndWrite(unmarked, Request(writeSea, maxError), format, plain));
                const std::string bytes = ReadWholeFile(marked);
                EXPECT_GT(bytes.size(), 1000u);
                EXPECT_TRUE(bytes == ReadWholeFile(plain)) << "the files differ";
            }
        }
    }
}

TEST_F(NoDataModel, FiguresLeaveNoDataOutOfTheHeightsAndGiveItsShare) {
    // The ground's range over the points of an area that have a height of their own.
    const auto groundRange = [](const GridArea& area) {
        double low = 1e9, high = -1e9;
        for (int r = area.firstRow; r < area.firstRow + area.rows; ++r) {
            for (int c = area.firstCol; c < area.firstCol + area.cols; ++c) {
                if (InlandPointAt(c, r) != InlandPoint::Ground) continue;
                low = std::min(low, InlandHeight(c, r));
                high = std::max(high, InlandHeight(c, r));
            }
        }
        return std::pair{low, high};
    };
    const struct {
        const char* name;
        GridArea area;
        bool sea;         // the area holds sea, at -1 m
        int withoutData;  // its points without data
    } cases[] = {
        {"the whole download", {0, 0, 60, 90}, true, kInlandNoDataPoints},
        {"the northern tiles: a gap open to the edge", {0, 0, 30, 90}, false, 100},
        {"the western tiles: the gap and the sea", {0, 0, 60, 45}, true, 100},
        {"the south-eastern: the missing tile alone", {30, 45, 30, 45}, false, 45 * 30},
        {"the north-eastern: a gap filled", {0, 45, 30, 45}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputOptions options;
        options.outCols = c.area.cols;
        options.outRows = c.area.rows;
        ModelRequest request = RequestOf(options);
        request.area = AreaChoice::Cells(c.area);
        const Result<ModelEstimate> estimate = EstimateOf(grid, request);
        ASSERT_TRUE(estimate) << estimate.Failure().text;
        const double points = static_cast<double>(c.area.cols) * c.area.rows;
        EXPECT_DOUBLE_EQ(estimate->withoutDataShare, c.withoutData / points);
        if (c.withoutData == c.area.cols * c.area.rows) {
            EXPECT_TRUE(estimate->everyPointWithoutData);
            continue;
        }
        EXPECT_FALSE(estimate->everyPointWithoutData);
        const auto [low, high] = groundRange(c.area);
        // The enclosed gap's filled heights lie within the ground around it.
        EXPECT_NEAR(estimate->highestMetres, high, 0.005);
        if (c.sea) {
            EXPECT_NEAR(estimate->lowestMetres, -1.0, 1e-4);
        } else {
            EXPECT_NEAR(estimate->lowestMetres, low, 0.005);
            EXPECT_GT(estimate->lowestMetres, 69.0);
        }
    }
}

}  // namespace
