// Tiles of one zoom as one grid in degrees: every height at its true place, whatever the order
// the tiles come in; places without a tile without a height; and the sets refused before their
// grid is made, in words that name the tiles.
#include "TileMosaic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TileHeights.h"
#include "TileTestFiles.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A slope of about 0.3 down to the south and 0.2 up to the east, with a ripple of 1.1 km: half
// a pixel's shift either way (2 m) moves a height by 40 cm or more.
double Slope(double latitude, double longitude) {
    return 1000.0 + 33300.0 * (latitude - 35.36) + 18200.0 * (longitude - 138.73) +
           20.0 * std::sin(2.0 * kPi * (latitude - 35.36) / 0.01);
}

std::vector<float> HeightsOf(const TileKey& key, Surface surface) {
    std::vector<float> heights(kTilePoints);
    EXPECT_FALSE(ReadTileHeights(PngTile(TileMetres(key, surface)), heights.data()));
    return heights;
}

// The grid of tiles placed in the order given, its gaps kept or filled.
TerrainGrid Mosaic(const std::vector<TileKey>& keys, const std::vector<std::size_t>& order,
                   Surface surface, bool keepGaps = false) {
    std::vector<MosaicTile> tiles;
    for (const TileKey& key : keys)
        tiles.push_back({key, "tiles/" + TileKeyText(key) + ".png", {}});
    Result<TileMosaic> mosaic = TileMosaic::Plan(tiles);
    EXPECT_TRUE(mosaic) << mosaic.Failure().text;
    if (!mosaic) return {};
    Result<TerrainGrid> grid = mosaic->MakeGrid();
    EXPECT_TRUE(grid);
    for (const std::size_t k : order) {
        mosaic->Place(k, HeightsOf(keys[k], surface).data(), grid.Value());
    }
    mosaic->Finish(grid.Value(), keepGaps);
    return std::move(grid.Value());
}

// The latitude and longitude, degrees, of a grid point's centre.
double LatitudeOf(const TerrainGrid& grid, int32_t row) {
    const GeoBounds& b = grid.bounds;
    return (b.north - (row + 0.5) * (b.north - b.south) / grid.rows) / 3600.0;
}
double LongitudeOf(const TerrainGrid& grid, int32_t col) {
    const GeoBounds& b = grid.bounds;
    return (b.west + (col + 0.5) * (b.east - b.west) / grid.cols) / 3600.0;
}

// Three tiles across and two down, placed in two orders: the grid lies on the tiles' edges,
// keeps their columns and takes square cells at their middle; every height lies within 5 cm
// of the surface at its point's centre, across the tiles' seams and at the edges; and both
// orders give the same floats.
TEST(TileMosaic, EveryHeightAtItsPlaceWhateverTheOrder) {
    const TileKey first = TileAt(15, 35.36, 138.73);
    std::vector<TileKey> keys;
    for (int64_t y = 0; y < 2; ++y)
        for (int64_t x = 0; x < 3; ++x) keys.push_back({15, first.x + x, first.y + y});
    const TerrainGrid grid = Mosaic(keys, {0, 1, 2, 3, 4, 5}, Slope);
    ASSERT_TRUE(grid.usable);
    ASSERT_EQ(grid.cols, 3 * 256);
    // The pixels' height in latitude at the middle is their width times its cosine.
    const double north = PixelLatitude(first, -0.5), south = PixelLatitude(keys[5], 255.5);
    const double west = PixelLongitude(first, -0.5), east = PixelLongitude(keys[5], 255.5);
    EXPECT_NEAR(grid.bounds.north, north * 3600, 1e-6);
    EXPECT_NEAR(grid.bounds.south, south * 3600, 1e-6);
    EXPECT_NEAR(grid.bounds.west, west * 3600, 1e-6);
    EXPECT_NEAR(grid.bounds.east, east * 3600, 1e-6);
    const double square = (east - west) / grid.cols * std::cos((north + south) / 2 * kPi / 180);
    EXPECT_EQ(grid.rows, std::lround((north - south) / square));
    EXPECT_NEAR(grid.cellSizeY / grid.cellSizeX, 1.0, 0.002);

    double worst = 0;
    for (int32_t r = 0; r < grid.rows; ++r) {
        for (int32_t c = 0; c < grid.cols; ++c) {
            const double expected = Slope(LatitudeOf(grid, r), LongitudeOf(grid, c));
            worst = std::max(worst, std::fabs(grid.Height(r, c) * 1000.0 - expected));
        }
    }
    EXPECT_LT(worst, 0.05);

    const TerrainGrid shuffled = Mosaic(keys, {4, 2, 5, 0, 3, 1}, Slope);
    ASSERT_EQ(shuffled.PointCount(), grid.PointCount());
    EXPECT_TRUE(std::equal(grid.heights.get(), grid.heights.get() + grid.PointCount(),
                           shuffled.heights.get()));
}

double Holed(double latitude, double longitude) {
    // A round hole of about 30 m inside the tile, away from its edges.
    const TileKey tile = TileAt(15, 35.36, 138.73);
    const double dy = (latitude - PixelLatitude(tile, 128)) * 111000;
    const double dx = (longitude - PixelLongitude(tile, 128)) * 91000;
    return dx * dx + dy * dy < 15 * 15 ? std::nan("") : Slope(latitude, longitude);
}

// A place of the set without a tile has no height, and neither have the points beside it
// that would take a pixel of it; a pixel without data inside a tile is a gap, filled from the
// ground around it unless gaps are kept.
TEST(TileMosaic, PlacesWithoutATileHaveNoHeightAndGapsInsideAreFilled) {
    const TileKey first = TileAt(15, 35.36, 138.73);
    // An L: the south-east place of the square has no tile.
    const std::vector<TileKey> keys = {
        first, {15, first.x + 1, first.y}, {15, first.x, first.y + 1}};
    const TerrainGrid grid = Mosaic(keys, {2, 0, 1}, Holed);
    const TerrainGrid kept = Mosaic(keys, {0, 1, 2}, Holed, true);
    ASSERT_EQ(grid.cols, 512);
    int64_t missing = 0, beside = 0, land = 0, filled = 0, keptGap = 0;
    const double seam = PixelLatitude(keys[2], -0.5);  // the south tiles' north edge
    for (int32_t r = 0; r < grid.rows; ++r) {
        for (int32_t c = 0; c < grid.cols; ++c) {
            const float h = grid.Height(r, c);
            const bool south = LatitudeOf(grid, r) < seam;
            if (south && c >= 256) {
                missing += h == kNoHeightKm;
                continue;
            }
            // North of the seam by less than a pixel, a point takes a pixel of the missing
            // place too.
            if (c >= 256 && LatitudeOf(grid, r) < PixelLatitude(keys[2], -1.0)) {
                beside += h == kNoHeightKm;
                continue;
            }
            ASSERT_NE(h, kNoHeightKm) << r << " " << c;
            const bool hole = std::isnan(Holed(LatitudeOf(grid, r), LongitudeOf(grid, c)));
            land += !hole;
            filled += hole;
            keptGap += kept.Height(r, c) == kNoHeightKm;
            if (hole) {
                // The fill lies within the heights around the hole.
                EXPECT_NEAR(h * 1000.0, Slope(LatitudeOf(grid, r), LongitudeOf(grid, c)), 0.5);
            }
        }
    }
    // Every point of the missing place is without a height, and no other.
    int64_t southPoints = 0;
    for (int32_t r = 0; r < grid.rows; ++r) southPoints += LatitudeOf(grid, r) < seam;
    EXPECT_EQ(missing, southPoints * 256);
    EXPECT_EQ(beside, 256);
    EXPECT_EQ(missing + beside + land + filled, static_cast<int64_t>(grid.PointCount()));
    EXPECT_GT(filled, 30);
    EXPECT_LT(filled, 120);
    // Kept, the hole's points are without a height (a point on its rim may lie between two
    // pixels outside it, one beside it may take a pixel inside), and nothing else is.
    EXPECT_GT(keptGap, filled / 2);
    EXPECT_LT(keptGap, filled * 2);
}

TEST(TileMosaic, SetsAreRefusedBeforeTheirGridIsMade) {
    auto plan = [](const std::vector<TileKey>& keys) {
        std::vector<MosaicTile> tiles;
        for (const TileKey& key : keys) {
            tiles.push_back({key, "set.zip", "dem/" + TileKeyText(key) + ".png"});
        }
        const Result<TileMosaic> mosaic = TileMosaic::Plan(tiles);
        return mosaic ? Fault{} : mosaic.Failure();
    };
    const TileKey a{15, 29000, 12900};
    // Zooms, and a tile given twice, naming the tile at fault in the input it lies in.
    Fault fault = plan({a, {15, 29001, 12900}, {14, 14500, 6450}});
    EXPECT_EQ(fault.kind, FaultKind::BadContent);
    EXPECT_EQ(fault.path, "set.zip");
    EXPECT_EQ(fault.text,
              "dem/14/14500/6450.png: a zoom 14 tile cannot be joined with the zoom 15 tiles of "
              "set.zip: dem/15/29000/12900.png");
    fault = plan({a, {15, 29001, 12900}, a});
    EXPECT_EQ(fault.kind, FaultKind::BadContent);
    EXPECT_EQ(fault.text,
              "dem/15/29000/12900.png: the tile 15/29000/12900 is given twice: set.zip: "
              "dem/15/29000/12900.png and set.zip: dem/15/29000/12900.png");
    // Spread: up to 64 places (2^22 points) always join, beyond that four places a tile.
    EXPECT_FALSE(plan({a, {15, 29007, 12907}}));
    fault = plan({a, {15, 29008, 12907}});
    EXPECT_EQ(fault.kind, FaultKind::TooLarge);
    EXPECT_EQ(fault.text,
              "the tiles lie too far apart to join: set.zip: dem/15/29000/12900.png and set.zip: "
              "dem/15/29008/12907.png span 9x8 tiles, more than 4 times the 2 given; convert the "
              "tiles apart");
    std::vector<TileKey> row;
    for (int64_t x = 0; x < 20; ++x) row.push_back({15, 29000 + x, 12900});
    row.push_back({15, 29000, 12903});
    EXPECT_FALSE(plan(row));  // 80 places for 21 tiles
    row.back().y = 12904;
    EXPECT_EQ(plan(row).kind, FaultKind::TooLarge);  // 100 places
    // Far apart at the deepest zoom, named by the pair farthest apart on either diagonal.
    fault = plan({{18, 5, 200000}, {18, 7, 200001}, {18, 260000, 3}});
    EXPECT_EQ(fault.kind, FaultKind::TooLarge);
    EXPECT_EQ(fault.text.rfind("the tiles lie too far apart to join: set.zip: dem/18/5/200000.png "
                               "and set.zip: dem/18/260000/3.png span 259996x",
                               0),
              0u)
        << fault.text;
    // More than the grid's 100 million points, however close.
    std::vector<TileKey> block;
    for (int64_t y = 0; y < 40; ++y)
        for (int64_t x = 0; x < 40; ++x) block.push_back({15, 29000 + x, 12900 + y});
    fault = plan(block);
    EXPECT_EQ(fault.kind, FaultKind::TooLarge);
    EXPECT_EQ(fault.text.rfind("the 1600 tiles make a grid of 10240x10", 0), 0u) << fault.text;
    block.resize(38 * 40);
    EXPECT_FALSE(plan(block));
}

// The shallowest zoom: one tile of the whole square, 85.05° either way, rows square at the
// equator; and the deepest, where a tile is 150 m across.
TEST(TileMosaic, ShallowestAndDeepestZooms) {
    std::vector<MosaicTile> world = {{{0, 0, 0}, "0/0/0.png", {}}};
    Result<TileMosaic> mosaic = TileMosaic::Plan(world);
    ASSERT_TRUE(mosaic);
    Result<TerrainGrid> grid = mosaic->MakeGrid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->cols, 256);
    EXPECT_NEAR(grid->bounds.north / 3600, 85.0511287798, 1e-9);
    EXPECT_NEAR(grid->bounds.south / 3600, -85.0511287798, 1e-9);
    EXPECT_EQ(grid->rows, std::lround(2 * 85.0511287798 / (360.0 / 256)));
    const TileKey deep = TileAt(18, 35.36, 138.73);
    mosaic = TileMosaic::Plan({{deep, "deep.png", {}}});
    ASSERT_TRUE(mosaic);
    grid = mosaic->MakeGrid();
    ASSERT_TRUE(grid);
    // A pixel of 0.6 m at the equator, 0.49 m here; cells square.
    EXPECT_NEAR(grid->cellSizeX, 0.487, 0.002);
    EXPECT_NEAR(grid->cellSizeY, grid->cellSizeX, 0.001);
}

}  // namespace
