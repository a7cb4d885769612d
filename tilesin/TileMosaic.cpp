/*
 * Joins tiles of one zoom into a single grid, resampling only in latitude. Plan checks the set,
 * then works out the bounds and, for each grid row, the upper of its two pixel rows and the weight
 * of the lower. MakeGrid makes the grid, Place fills the rows that lie within one tile, and Finish
 * fills those that straddle two tile rows, from edge rows Place has kept. The calls must come in
 * that order, with k counting the tiles as they were given to Plan.
 */
#include "TileMosaic.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "GridLayout.h"
#include "HeightGaps.h"
#include "JoinSpread.h"
#include "TileHeights.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180.0 / kPi;

// The latitude, degrees, of the Web Mercator line at t of the square's height from its north
// edge (0 north, 1 south).
double LatitudeAt(double t) {
    // Inverse of MercatorT: t = 0.5 gives sinh(0) = 0, the equator, and t = 0 about 85.05 degrees
    // north.
    return std::atan(std::sinh(kPi * (1.0 - 2.0 * t))) * kDegrees;
}

// Where latitude (degrees) lies, as t of the square's height from its north edge.
double MercatorT(double latitude) {
    const double phi = latitude / kDegrees;
    return (1.0 - std::asinh(std::tan(phi)) / kPi) / 2.0;
}

std::string Named(const MosaicTile& tile) {
    return tile.member.empty() ? tile.path : tile.path + ": " + tile.member;
}

// The path goes into the fault's own field, so the text is led by the member alone; Named, which
// joins both, serves for tiles mentioned inside a text.
Fault AtTile(const MosaicTile& tile, FaultKind kind, const std::string& text) {
    return MakeFault(kind, tile.member.empty() ? text : tile.member + ": " + text, tile.path);
}

// The height between an upper and a lower pixel, weight of the way down; a weight of 0 or 1
// takes one pixel alone. Beside a place without a tile there is no height; beside a pixel
// without data, none either, left to the gap fill.
float Between(float upper, float lower, float weight) {
    // Tested before the gaps, so that a row lying exactly on a pixel row keeps its height even
    // when the other pixel row has none.
    if (weight <= 0.0f) return upper;
    if (weight >= 1.0f) return lower;
    // A missing tile outranks missing data when the two pixels differ in this.
    if (upper == kNoHeightKm || lower == kNoHeightKm) return kNoHeightKm;
    if (upper <= kWaterGapKm || lower <= kWaterGapKm) return kDataGapKm;
    // For example, 0.1 km above and 0.3 km below with weight 0.25 give 0.15 km.
    return upper + weight * (lower - upper);
}

}  // namespace

Result<TileMosaic> TileMosaic::Plan(const std::vector<MosaicTile>& tiles) {
    const int zoom = tiles[0].key.zoom;
    int64_t west = tiles[0].key.x, east = west, north = tiles[0].key.y, south = north;
    std::map<std::pair<int64_t, int64_t>, std::size_t> seen;
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        const TileKey& key = tiles[k].key;
        if (key.zoom != zoom) {
            return AtTile(tiles[k], FaultKind::BadContent,
                          "a zoom " + std::to_string(key.zoom) +
                              " tile cannot be joined with the zoom " + std::to_string(zoom) +
                              " tiles of " + Named(tiles[0]));
        }
        // For a key already present, emplace adds nothing and returns the earlier entry, whose
        // value is the index of the tile given first.
        const auto [at, added] = seen.emplace(std::make_pair(key.x, key.y), k);
        if (!added) {
            return AtTile(tiles[k], FaultKind::BadContent,
                          "the tile " + TileKeyText(key) + " is given twice: " +
                              Named(tiles[at->second]) + " and " + Named(tiles[k]));
        }
        west = std::min(west, key.x), east = std::max(east, key.x);
        north = std::min(north, key.y), south = std::max(south, key.y);
    }
    // Both ends count: columns 10 to 12 are 3. At zoom 18 the point count below is at most 2^52,
    // well within 64 bits.
    const int64_t tileCols = east - west + 1, tileRows = south - north + 1;
    const int64_t count = static_cast<int64_t>(tiles.size());
    const int64_t mosaicPoints = tileCols * tileRows * static_cast<int64_t>(kTilePoints);
    // Checked before tileAt_ is sized, because that table has an entry for every place in the
    // rectangle, with or without a tile.
    if (!JoinSpreadAllowed(mosaicPoints, count * static_cast<int64_t>(kTilePoints))) {
        // The farthest pair in columns plus rows lies on one of the two diagonals.
        std::size_t ends[4] = {0, 0, 0, 0};
        // Columns plus rows between two tiles is the larger of their gaps in x + y and in x - y,
        // so the four extremes suffice and no pairs need comparing. For (0,0) and (3,2) the gaps
        // are 5 and 1, and the distance is 5.
        auto sum = [&](std::size_t k) { return tiles[k].key.x + tiles[k].key.y; };
        auto difference = [&](std::size_t k) { return tiles[k].key.x - tiles[k].key.y; };
        for (std::size_t k = 0; k < tiles.size(); ++k) {
            if (sum(k) < sum(ends[0])) ends[0] = k;
            if (sum(k) > sum(ends[1])) ends[1] = k;
            if (difference(k) < difference(ends[2])) ends[2] = k;
            if (difference(k) > difference(ends[3])) ends[3] = k;
        }
        const bool bySum = sum(ends[1]) - sum(ends[0]) >= difference(ends[3]) - difference(ends[2]);
        // Of the two, the tile given first is named first.
        const std::size_t a = std::min(ends[bySum ? 0 : 2], ends[bySum ? 1 : 3]);
        const std::size_t b = std::max(ends[bySum ? 0 : 2], ends[bySum ? 1 : 3]);
        return MakeFault(FaultKind::TooLarge,
                         "the tiles lie too far apart to join: " + Named(tiles[a]) + " and " +
                             Named(tiles[b]) + " span " + std::to_string(tileCols) + "x" +
                             std::to_string(tileRows) + " tiles, more than " +
                             std::to_string(kMaxJoinSpread) + " times the " +
                             std::to_string(count) + " given; convert the tiles apart");
    }
    TileMosaic mosaic;
    mosaic.firstX_ = west;
    mosaic.firstY_ = north;
    mosaic.tileCols_ = static_cast<int32_t>(tileCols);
    mosaic.tileRows_ = static_cast<int32_t>(tileRows);
    mosaic.tileAt_.assign(static_cast<std::size_t>(tileCols * tileRows), -1);
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        // Row-major from the north-west corner: with 3 columns, a tile one row down and two
        // columns along has place 5.
        const int32_t place =
            static_cast<int32_t>((tiles[k].key.y - north) * tileCols + (tiles[k].key.x - west));
        mosaic.tileAt_[static_cast<std::size_t>(place)] = static_cast<int32_t>(k);
        mosaic.placeOf_.push_back(place);
    }

    const double side = std::ldexp(1.0, zoom);  // tiles across the square
    GeoBounds& bounds = mosaic.bounds_;
    bounds.west = (west / side * 360.0 - 180.0) * 3600.0;
    // The east edge of a column is the west edge of the next, hence east + 1; likewise south + 1
    // below. At zoom 1, column 1 runs from 0 to 180 degrees.
    bounds.east = ((east + 1) / side * 360.0 - 180.0) * 3600.0;
    bounds.north = LatitudeAt(north / side) * 3600.0;
    bounds.south = LatitudeAt((south + 1) / side) * 3600.0;
    // The pixels' own spacing in latitude where the tiles' middle lies, as near as a whole
    // number of rows over the tiles' extent gives it.
    const double pixelSeconds = 360.0 * 3600.0 / (side * kTileSide);
    const double middle = (bounds.north + bounds.south) / 2.0 / 3600.0;
    // A Mercator pixel covers less latitude away from the equator, by the cosine: at 35 degrees
    // about 0.82 of its width in longitude.
    const double rowSeconds = pixelSeconds * std::cos(middle / kDegrees);
    // At least one row, since the row spacing below is divided by this count.
    const int64_t rows =
        std::max<int64_t>(1, std::llround((bounds.north - bounds.south) / rowSeconds));
    const int64_t cols = tileCols * kTileSide;
    // Compared in 64 bits before the narrowing: both factors are at least 1, so a product within
    // the limit means that each fits in 32 bits.
    if (cols * rows > kMaxMosaicPoints) {
        return MakeFault(FaultKind::TooLarge,
                         "the " + std::to_string(count) + " tiles make a grid of " +
                             std::to_string(cols) + "x" + std::to_string(rows) +
                             " points, more than " + std::to_string(kMaxMosaicPoints) +
                             "; convert them in parts");
    }
    mosaic.cols_ = static_cast<int32_t>(cols);
    mosaic.rows_ = static_cast<int32_t>(rows);

    // Each row's place among the pixel rows, whose centres lie half a pixel below their top
    // edges; beyond the first and last centres, the edge pixel's row.
    const double pixels = static_cast<double>(tileRows) * kTileSide;
    const double span = (bounds.north - bounds.south) / 3600.0;
    mosaic.rowA_.resize(static_cast<std::size_t>(rows));
    mosaic.rowWeight_.resize(static_cast<std::size_t>(rows));
    for (int64_t j = 0; j < rows; ++j) {
        const double latitude = bounds.north / 3600.0 - (j + 0.5) * span / rows;
        // MercatorT times side counts tiles from the top of the square; less north, from the top
        // of the set. A latitude 1.5 tiles down is 384 pixels down, so p is 383.5, halfway between
        // pixel rows 383 and 384.
        const double p =
            std::clamp((MercatorT(latitude) * side - static_cast<double>(north)) * kTileSide - 0.5,
                       0.0, pixels - 1.0);
        // Stops one short of the last pixel row so that row a + 1 exists. At the bottom clamp the
        // weight becomes 1, which takes that last row alone.
        const int32_t a = std::min(static_cast<int32_t>(p), static_cast<int32_t>(pixels) - 2);
        // Rows run southwards, so these values never decrease; the binary searches in Place and
        // Finish depend on it.
        mosaic.rowA_[static_cast<std::size_t>(j)] = a;
        mosaic.rowWeight_[static_cast<std::size_t>(j)] = static_cast<float>(p - a);
    }
    return mosaic;
}

Result<TerrainGrid> TileMosaic::MakeGrid() const {
    return MakePlacedGrid(cols_, rows_, bounds_);
}

void TileMosaic::Place(std::size_t k, const float* heightsKm, TerrainGrid& grid) {
    const int32_t place = placeOf_[k];
    // Place 5 in a set 3 tiles wide is tile row 1, column 2: its pixels start at row 256 and
    // column 512 of the set.
    const int32_t top = place / tileCols_ * kTileSide;
    const std::size_t firstCol = static_cast<std::size_t>(place % tileCols_) * kTileSide;
    // The rows whose upper pixel row is one of the tile's but its last.
    const auto from = std::lower_bound(rowA_.begin(), rowA_.end(), top);
    // Stops before the tile's last pixel row, as the row below that one belongs to the next tile
    // and would be read past the end of heightsKm.
    const auto to = std::lower_bound(from, rowA_.end(), top + kTileSide - 1);
    for (auto row = from; row != to; ++row) {
        const std::size_t j = static_cast<std::size_t>(row - rowA_.begin());
        const float* upper = heightsKm + static_cast<std::size_t>(*row - top) * kTileSide;
        const float* lower = upper + kTileSide;
        const float weight = rowWeight_[j];
        float* out = grid.Row(static_cast<int32_t>(j)) + firstCol;
        for (int i = 0; i < kTileSide; ++i) out[i] = Between(upper[i], lower[i], weight);
    }
    // Sized once, 512 floats a tile: its first pixel row, then its last. Being copies, they leave
    // the caller free to reuse heightsKm.
    if (edges_.empty()) edges_.resize(placeOf_.size() * 2 * kTileSide);
    float* edge = edges_.data() + k * 2 * kTileSide;
    std::copy_n(heightsKm, kTileSide, edge);
    std::copy_n(heightsKm + kTilePoints - kTileSide, kTileSide, edge + kTileSide);
}

// Needs every tile placed first: the edge rows of a tile not yet placed are zeros and would be
// blended in as heights of 0 km.
void TileMosaic::Finish(TerrainGrid& grid, bool keepGaps) {
    if (edges_.empty()) edges_.resize(placeOf_.size() * 2 * kTileSide);
    // Stands in for the edge row of a place without a tile, so the loop below needs no separate
    // case.
    const std::vector<float> none(kTileSide, kNoHeightKm);
    for (int32_t r = 0; r + 1 < tileRows_; ++r) {
        const int32_t last = r * kTileSide + kTileSide - 1;
        const auto from = std::lower_bound(rowA_.begin(), rowA_.end(), last);
        // The grid rows between this tile row's last pixel row and the next one's first, for r = 0
        // between 255 and 256. There may be none or several, as grid rows are even in latitude and
        // pixel rows are not.
        const auto to = std::upper_bound(from, rowA_.end(), last);
        if (from == to) continue;
        for (int32_t c = 0; c < tileCols_; ++c) {
            const int32_t above = tileAt_[static_cast<std::size_t>(r * tileCols_ + c)];
            const int32_t below = tileAt_[static_cast<std::size_t>((r + 1) * tileCols_ + c)];
            const float* upper =
                above < 0
                    ? none.data()
                    : edges_.data() + static_cast<std::size_t>(above) * 2 * kTileSide + kTileSide;
            const float* lower =
                below < 0 ? none.data()
                          : edges_.data() + static_cast<std::size_t>(below) * 2 * kTileSide;
            for (auto row = from; row != to; ++row) {
                const std::size_t j = static_cast<std::size_t>(row - rowA_.begin());
                float* out =
                    grid.Row(static_cast<int32_t>(j)) + static_cast<std::size_t>(c) * kTileSide;
                for (int i = 0; i < kTileSide; ++i)
                    out[i] = Between(upper[i], lower[i], rowWeight_[j]);
            }
        }
    }
    // Comes last, so that the rows between tiles already have their heights when gaps are looked
    // for.
    FillHeightGaps(grid.heights.get(), grid.cols, grid.rows, keepGaps);
}
