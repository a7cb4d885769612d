/*
 * Checks the text form of a chosen area: latitude, longitude, latitude, longitude in degrees.
 * ReadAreaField turns such text into four numbers, AreaFieldText writes bounds back in the same
 * form, and AreaOfField places the text on a grid as rows and columns or returns a fault. The
 * tests share one small tile with sizes and bounds alone, since no heights are needed here.
 */
#include "AreaField.h"

#include <gtest/gtest.h>

namespace {

// A DEM5A tile: 225 x 150 points, 35.25..35.258333333 N, 138.5..138.5125 E (seconds).
TerrainGrid Tile() {
    TerrainGrid grid;
    grid.cols = 225;
    grid.rows = 150;
    // Bounds are in seconds of arc, so 35.25 degrees is 126900; 30 seconds over 150 rows and 45
    // over 225 columns both give 0.2 seconds a point.
    grid.bounds.south = 35.25 * 3600;
    grid.bounds.west = 138.5 * 3600;
    grid.bounds.north = 35.25 * 3600 + 30;
    grid.bounds.east = 138.5 * 3600 + 45;
    return grid;
}

}  // namespace

TEST(AreaField, ReadsFourNumbersAsTheConverterTakesThem) {
    struct Case {
        const char* text;
        bool read;
        double first, last;
    };
    const Case cases[] = {
        {"35.25,138.5,35.258333333,138.5125", true, 35.25, 138.5125},
        {" 35.25 , 138.5,35.2,138.51 ", true, 35.25, 138.51},
        {"35.25，138.5、35.2,138.51", true, 35.25, 138.51},  // full-width separators
        {"３５．２５，１３８．５、３５．２，－１３８．５１", true, 35.25,
         -138.51},  // all full-width
        {"\u300035.25,138.5,35.2,-138.51\u3000", true, 35.25, -138.51},
        {"35.25,138.5,35.2", false, 0, 0},
        {"35.25,138.5,35.2,138.51,1", false, 0, 0},
        {"35.25;138.5;35.2;138.51", false, 0, 0},
        {"91,138.5,35.2,138.51", false, 0, 0},  // no latitude beyond a pole
        {"35.25,181,35.2,138.51", false, 0, 0},
        {"35.25,138.5,35.2,1e2", false, 0, 0},  // no exponent, as --area
        {"35.25,,138.5,35.2", false, 0, 0},
        {"nan,138.5,35.2,138.51", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto corners = ReadAreaField(c.text);
        ASSERT_EQ(corners.has_value(), c.read) << c.text;
        // Refused text has no numbers to compare, so the zeros in its cases are only fillers.
        if (!corners) continue;
        EXPECT_DOUBLE_EQ((*corners)[0], c.first) << c.text;
        EXPECT_DOUBLE_EQ((*corners)[3], c.last) << c.text;
    }
}

TEST(AreaField, TheFieldOfAnAreaChoosesThatAreaAgain) {
    const TerrainGrid grid = Tile();
    // The last area ends exactly at the grid's far corner: 148 + 2 rows and 223 + 2 columns.
    const GridArea areas[] = {{0, 0, 150, 225}, {10, 20, 30, 40}, {148, 223, 2, 2}};
    for (const GridArea& area : areas) {
        // The text rounds to nine decimals of a degree, about 0.000002 seconds, far less than the
        // 0.2 between points, so the round trip must give the same cells.
        const std::string text = AreaFieldText(BoundsOfArea(grid, area));
        const Result<GridArea> result = AreaOfField(grid, text);
        ASSERT_TRUE(result) << text << ": " << result.Failure().text;
        EXPECT_EQ(result->firstRow, area.firstRow) << text;
        EXPECT_EQ(result->firstCol, area.firstCol) << text;
        EXPECT_EQ(result->rows, area.rows) << text;
        EXPECT_EQ(result->cols, area.cols) << text;
    }
    EXPECT_EQ(AreaFieldText(grid.bounds), "35.25,138.5,35.258333333,138.5125");
}

TEST(AreaField, RefusalsSayWhy) {
    const TerrainGrid grid = Tile();
    EXPECT_NE(AreaOfField(grid, "35.25,138.5").Failure().text.find("緯度,経度,緯度,経度"),
              std::string::npos);
    const Result<GridArea> outside = AreaOfField(grid, "36,139,36.1,139.1");
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.Failure().kind, FaultKind::BadArea);
    EXPECT_NE(outside.Failure().text.find("35.25,138.5,35.258333333,138.5125"), std::string::npos)
        << outside.Failure().text;
    TerrainGrid flat = Tile();  // a mesh file whose corners share a latitude
    flat.bounds.north = flat.bounds.south;
    // The same four numbers are read without fault in the table above; it is the grid, with no
    // extent from south to north, that causes this refusal.
    EXPECT_FALSE(AreaOfField(flat, "35.25,138.5,35.2,138.51"));
    EXPECT_NE(AreaOfField(flat, "35.25,138.5,35.2,138.51").Failure().text.find("広がり"),
              std::string::npos);
}
