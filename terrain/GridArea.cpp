#include "GridArea.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "GridLayout.h"

namespace {

// How near a cell edge a corner must lie to count as on it, in cells.
constexpr double kEdgeTolerance = 0.01;

// The cell edge at or before position (in cells), or the edge it lies on.
double EdgeBefore(double position) {
    const double nearest = std::round(position);
    return std::fabs(position - nearest) <= kEdgeTolerance ? nearest : std::floor(position);
}

// The cell edge at or after position (in cells), or the edge it lies on.
double EdgeAfter(double position) {
    const double nearest = std::round(position);
    return std::fabs(position - nearest) <= kEdgeTolerance ? nearest : std::ceil(position);
}

// The first and the past-the-end cell of the span from..to (cells from the grid's first
// edge, from <= to), clipped to 0..count; false when the span reaches no cell.
//
// A span of no size once snapped lies in one cell: cells hold their first edge (a span on the
// edge between two cells takes the later one), and the grid holds its last edge too, so that
// a point on any edge or corner of the grid, or a tiny span inside a corner cell, takes that
// cell, at the far edges as at the near ones.
bool CellSpan(double from, double to, int32_t count, int32_t& first, int32_t& end) {
    const double low = EdgeBefore(from);
    const double high = EdgeAfter(to);
    if (high <= low) {
        if (low < 0 || low > count) return false;
        first = static_cast<int32_t>(std::min(low, static_cast<double>(count) - 1));
        end = first + 1;
        return true;
    }
    if (high <= 0 || low >= count) return false;
    first = static_cast<int32_t>(std::max(low, 0.0));
    end = static_cast<int32_t>(std::min(high, static_cast<double>(count)));
    return true;
}

std::string GridCorners(const GeoBounds& b) {
    return FormatDegrees(b.south) + "," + FormatDegrees(b.west) + " (south-west) and " +
           FormatDegrees(b.north) + "," + FormatDegrees(b.east) + " (north-east)";
}

}  // namespace

GridArea WholeGrid(const TerrainGrid& grid) {
    return GridArea{0, 0, grid.rows, grid.cols};
}

Result<GridArea> AreaOfSeconds(const TerrainGrid& grid, double lat1, double lon1, double lat2,
                               double lon2) {
    if (!std::isfinite(lat1) || !std::isfinite(lon1) || !std::isfinite(lat2) ||
        !std::isfinite(lon2)) {
        return MakeFault(FaultKind::BadArea, "the area's corners are not numbers");
    }
    const GeoBounds& b = grid.bounds;
    const double spanY = b.north - b.south;
    const double spanX = b.east - b.west;
    if (grid.rows < 1 || grid.cols < 1 || !(spanY > 0) || !(spanX > 0)) {
        return MakeFault(FaultKind::BadArea,
                         "the grid has no extent on the earth to choose an area from");
    }
    // Rows are counted from the north edge down, columns from the west edge east; each
    // position is taken as a multiple of the span first, which keeps whole seconds exact.
    const double north = std::max(lat1, lat2);
    const double south = std::min(lat1, lat2);
    const double west = std::min(lon1, lon2);
    const double east = std::max(lon1, lon2);
    GridArea area;
    int32_t endRow = 0;
    int32_t endCol = 0;
    if (!CellSpan((b.north - north) * grid.rows / spanY, (b.north - south) * grid.rows / spanY,
                  grid.rows, area.firstRow, endRow) ||
        !CellSpan((west - b.west) * grid.cols / spanX, (east - b.west) * grid.cols / spanX,
                  grid.cols, area.firstCol, endCol)) {
        return MakeFault(FaultKind::BadArea,
                         "the area lies outside the grid, whose corners are " + GridCorners(b), {},
                         {FormatDegrees(b.south), FormatDegrees(b.west), FormatDegrees(b.north),
                          FormatDegrees(b.east)});
    }
    area.rows = endRow - area.firstRow;
    area.cols = endCol - area.firstCol;
    return area;
}

Result<GridArea> AreaOfDegrees(const TerrainGrid& grid, double lat1, double lon1, double lat2,
                               double lon2) {
    return AreaOfSeconds(grid, lat1 * 3600.0, lon1 * 3600.0, lat2 * 3600.0, lon2 * 3600.0);
}

GeoBounds BoundsOfArea(const TerrainGrid& grid, const GridArea& area) {
    const GeoBounds& b = grid.bounds;
    const double spanY = b.north - b.south;
    const double spanX = b.east - b.west;
    const int32_t endRow = area.firstRow + area.rows;
    const int32_t endCol = area.firstCol + area.cols;
    // The grid's own edges as they are; inner edges as a multiple of the span first, so that
    // the cells of a tile of whole seconds end on whole seconds.
    GeoBounds bounds;
    bounds.north = area.firstRow == 0 ? b.north : b.north - spanY * area.firstRow / grid.rows;
    bounds.south = endRow == grid.rows ? b.south : b.north - spanY * endRow / grid.rows;
    bounds.west = area.firstCol == 0 ? b.west : b.west + spanX * area.firstCol / grid.cols;
    bounds.east = endCol == grid.cols ? b.east : b.west + spanX * endCol / grid.cols;
    return bounds;
}

Result<TerrainGrid> CropGrid(const TerrainGrid& grid, const GridArea& area) {
    if (!grid.heights || area.rows < 1 || area.cols < 1 || area.firstRow < 0 || area.firstCol < 0 ||
        int64_t{area.firstRow} + area.rows > grid.rows ||
        int64_t{area.firstCol} + area.cols > grid.cols) {
        return MakeFault(FaultKind::BadArea, "the area does not lie within the grid");
    }
    TerrainGrid part = MakeGrid(area.cols, area.rows);
    if (!part.heights) return MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
    for (int32_t j = 0; j < area.rows; ++j) {
        std::memcpy(part.Row(j), grid.Row(area.firstRow + j) + area.firstCol,
                    static_cast<std::size_t>(area.cols) * sizeof(float));
    }
    const GeoBounds b = BoundsOfArea(grid, area);
    if (grid.scaledAtNorth) {
        SetGridSpacing(part, b.north, b.west, b.south, b.east);
    } else {
        SetGridSpacing(part, b.south, b.west, b.north, b.east);
    }
    // As a reader marks them: only when some row of the part had no data line.
    for (int32_t j = 0; j < area.rows; ++j) {
        if (grid.RowWithoutData(area.firstRow + j)) {
            const auto first = grid.rowWithoutData.begin() + area.firstRow;
            part.rowWithoutData.assign(first, first + area.rows);
            break;
        }
    }
    if (!grid.noData.Empty()) {
        part.noData.Reserve(part.PointCount());
        for (int32_t j = 0; j < area.rows; ++j) {
            const std::size_t from = static_cast<std::size_t>(area.firstRow + j) * grid.cols +
                                     static_cast<std::size_t>(area.firstCol);
            part.noData.CopyRun(grid.noData, from, static_cast<std::size_t>(area.cols),
                                static_cast<std::size_t>(j) * static_cast<std::size_t>(area.cols));
        }
        // As a reader leaves it: no room taken for a part without such a point.
        if (part.noData.Empty()) part.noData = PointBits();
    }
    part.usable = grid.usable;
    part.sourcePath = grid.sourcePath;
    part.inputs = grid.inputs;
    part.products = grid.products;
    return part;
}

int64_t CountWithoutData(const TerrainGrid& grid, const GridArea& area) {
    int64_t count = 0;
    const bool anyBits = !grid.noData.Empty();
    for (int32_t j = area.firstRow; j < area.firstRow + area.rows; ++j) {
        if (grid.RowWithoutData(j)) {
            count += area.cols;
        } else if (anyBits) {
            count += static_cast<int64_t>(grid.noData.CountRun(
                static_cast<std::size_t>(j) * static_cast<std::size_t>(grid.cols) +
                    static_cast<std::size_t>(area.firstCol),
                static_cast<std::size_t>(area.cols)));
        }
    }
    return count;
}

std::string FormatDegrees(double seconds) {
    char text[64];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, seconds / 3600.0, std::chars_format::fixed, 9);
    std::string degrees(text, r.ec == std::errc() ? r.ptr : text);
    while (!degrees.empty() && degrees.back() == '0') degrees.pop_back();
    if (!degrees.empty() && degrees.back() == '.') degrees.pop_back();
    if (degrees == "-0" || degrees.empty()) degrees = "0";
    return degrees;
}
