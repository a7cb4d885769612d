/*
 * Draws a height grid as a small shaded picture, three bytes a pixel. ReliefSize picks a size that
 * keeps the ground's proportions, and ShadedRelief fills it in two passes: one over the grid for
 * the land's height range, which fixes the colour ramp, then one over the pixels. PixelPoints
 * gives each pixel its grid point and Neighbours the points its slope is measured between. Heights
 * are in kilometres and cell sizes in metres, so heights are multiplied by 1000.
 */
#include "ShadedRelief.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "ColourRamp.h"
#include "Triangles.h"
#include "WithoutDataColour.h"

namespace {

// The light of relief maps: from the north-west (east -0.5, north 0.5), 45 degrees up.
constexpr double kLightEast = -0.5;
constexpr double kLightNorth = 0.5;
// The three parts make a vector of length 1 (0.25 + 0.25 + 0.5), so its product with a unit normal
// is the cosine of the angle between them, and level ground gets exactly kLightUp.
constexpr double kLightUp = 0.7071067811865476;
constexpr double kSlopeFactor = 2.0;

// The grid column (or row) of each pixel column (or row).
std::vector<int32_t> PixelPoints(int32_t pixels, int32_t points) {
    std::vector<int32_t> at(static_cast<std::size_t>(pixels));
    for (int32_t p = 0; p < pixels; ++p) {
        // Takes the point under the pixel's middle: 4 pixels over 10 points show points 1, 3, 6
        // and 8. The product is formed in 64 bits so that large grids don't overflow.
        const int64_t point = (2 * static_cast<int64_t>(p) + 1) * points / (2 * int64_t{pixels});
        at[static_cast<std::size_t>(p)] =
            static_cast<int32_t>(std::min<int64_t>(point, points - 1));
    }
    return at;
}

// The grid points on either side of pixel p for a slope: those of the neighbouring pixels,
// or the neighbouring points where two pixels show one point.
void Neighbours(const std::vector<int32_t>& at, int32_t p, int32_t points, int32_t& before,
                int32_t& after) {
    const auto size = static_cast<int32_t>(at.size());
    before = at[static_cast<std::size_t>(std::max(p - 1, 0))];
    after = at[static_cast<std::size_t>(std::min(p + 1, size - 1))];
    const int32_t own = at[static_cast<std::size_t>(p)];
    // In an enlarged picture neighbouring pixels can share a point, which would make the slope
    // zero. At the grid's edge the difference stays one-sided, and with a single row or column
    // before and after are equal.
    if (before == own && own > 0) before = own - 1;
    if (after == own && own < points - 1) after = own + 1;
}

}  // namespace

void ReliefSize(const TerrainGrid& grid, int32_t maxWidth, int32_t maxHeight, int32_t& width,
                int32_t& height) {
    maxWidth = std::max(maxWidth, 1);
    maxHeight = std::max(maxHeight, 1);
    double across = std::max(grid.cols, 1) * grid.cellSizeX;
    double down = std::max(grid.rows, 1) * grid.cellSizeY;
    // Written as !(x > 0) so that NaN fails too; the grid is then sized by its point counts, as if
    // the cells were square.
    if (!(across > 0.0) || !(down > 0.0) || !std::isfinite(across) || !std::isfinite(down)) {
        across = std::max(grid.cols, 1);
        down = std::max(grid.rows, 1);
    }
    // The smaller ratio makes both sides fit: 200 by 100 in a 100 by 100 limit gives 0.5, so 100
    // by 50. The clamp below keeps a very thin grid at least one pixel wide.
    const double scale = std::min(maxWidth / across, maxHeight / down);
    width = std::clamp(static_cast<int32_t>(std::lround(across * scale)), 1, maxWidth);
    height = std::clamp(static_cast<int32_t>(std::lround(down * scale)), 1, maxHeight);
}

ReliefPicture ShadedRelief(const TerrainGrid& grid, int32_t width, int32_t height) {
    ReliefPicture picture;
    if (!grid.heights || grid.cols < 1 || grid.rows < 1 || width < 1 || height < 1) return picture;

    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    const float* heights = grid.heights.get();
    const std::size_t count = grid.PointCount();
    for (std::size_t k = 0; k < count; ++k) {
        const double y = heights[k];
        if (y < kLandThreshold) continue;
        low = std::min(low, y);
        high = std::max(high, y);
    }
    // Without any land the range is still infinite and inverted, so it becomes zero before the
    // ramp is resolved.
    if (low > high) low = high = 0.0;
    const ColourRamp ramp = ResolveColourRamp(DefaultColourRamp(), low * 1000.0, high * 1000.0);
    const Rgb sea = ramp.noData.value_or(Rgb{});

    const std::vector<int32_t> columnAt = PixelPoints(width, grid.cols);
    const std::vector<int32_t> rowAt = PixelPoints(height, grid.rows);
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    uint8_t* out = picture.rgb.data();
    for (int32_t py = 0; py < height; ++py) {
        const int32_t j = rowAt[static_cast<std::size_t>(py)];
        int32_t north = 0;
        int32_t south = 0;
        Neighbours(rowAt, py, grid.rows, north, south);
        // Rows run from north to south, so south has the larger index and the distance is not
        // negative.
        const double down = (south - north) * grid.cellSizeY;
        for (int32_t px = 0; px < width; ++px, out += 3) {
            const int32_t i = columnAt[static_cast<std::size_t>(px)];
            const float y = grid.Height(j, i);
            if (static_cast<double>(y) < kLandThreshold) {
                const Rgb& none = grid.WithoutData(j, i) ? kWithoutDataColour : sea;
                out[0] = none.r;
                out[1] = none.g;
                out[2] = none.b;
                continue;
            }
            int32_t west = 0;
            int32_t east = 0;
            Neighbours(columnAt, px, grid.cols, west, east);
            const double across = (east - west) * grid.cellSizeX;
            // Rises eastward and northward, metres a metre; none where the spacing is zero.
            const double rise = 1000.0 * kSlopeFactor;
            // A rise of 0.1 km over 400 m gives 0.1 * 2000 / 400 = 0.5, twice the true slope,
            // which makes gentle relief easier to see.
            const double dzdx =
                across > 0.0 ? (grid.Height(j, east) - grid.Height(j, west)) * rise / across : 0.0;
            const double dzdy =
                down > 0.0 ? (grid.Height(north, i) - grid.Height(south, i)) * rise / down : 0.0;
            const double length = std::sqrt(dzdx * dzdx + dzdy * dzdy + 1.0);
            // The surface normal is (-dzdx, -dzdy, 1) divided by its length. Ground rising
            // eastward at 0.5 faces west, towards the light: shade is about 0.856 and the factor
            // below about 1.14.
            double shade = (-dzdx * kLightEast - dzdy * kLightNorth + kLightUp) / length;
            if (!std::isfinite(shade)) shade = kLightUp;
            // Level ground keeps its tint; slopes towards the light brighten, away darken.
            const double factor = std::clamp(0.35 + 0.65 * shade / kLightUp, 0.35, 1.25);
            const Rgb tint = RampColour(ramp, static_cast<double>(y) * 1000.0);
            // The factor can reach 1.25, so a bright tint is capped at 255 before the cast to a
            // byte.
            out[0] = static_cast<uint8_t>(std::min(255.0, tint.r * factor));
            out[1] = static_cast<uint8_t>(std::min(255.0, tint.g * factor));
            out[2] = static_cast<uint8_t>(std::min(255.0, tint.b * factor));
        }
    }
    return picture;
}
