/*
 * Turns pointer places and drags into rectangles of whole grid cells, with no state kept between
 * calls. GripAt matches a press to an edge, a corner or the inside, and DragArea applies an offset
 * to the area as it stood at the start. SpanArea makes a new rectangle from two cells, such as
 * CellAt gives. Spans are half-open: first plus size is the end edge, one past the last cell.
 */
#include "AreaDrag.h"

#include <algorithm>
#include <cmath>

namespace {

// The least size of an area on a grid of count points that way.
int32_t LeastSize(int32_t count) {
    // A grid of 1 point gives 1, a grid of 5 gives 2; an empty one still gives 1.
    return std::min(kMinAreaPoints, std::max(count, 1));
}

// Moves edge `moving` (first or end, whichever the grip holds) of the span first..end by delta,
// keeping end - first at least least and both within 0..count.
void MoveEdge(int32_t& first, int32_t& end, bool movingFirst, int32_t delta, int32_t count) {
    // The span must already be at least this long and lie within the grid, else the clamp bounds
    // below cross. With first 3, end 10, count 20 and delta 9, first stops at 8.
    const int32_t least = LeastSize(count);
    if (movingFirst)
        first = std::clamp(first + delta, 0, end - least);
    else
        end = std::clamp(end + delta, first + least, count);
}

}  // namespace

AreaGrip GripAt(const GridArea& area, double x, double y, double toleranceX, double toleranceY) {
    const double west = area.firstCol;
    const double east = area.firstCol + area.cols;
    const double north = area.firstRow;
    const double south = area.firstRow + area.rows;
    const bool withinX = x >= west - toleranceX && x <= east + toleranceX;
    const bool withinY = y >= north - toleranceY && y <= south + toleranceY;
    // Needed since the edge tests below look at one axis each: a place far north of the area could
    // otherwise still match its west edge.
    if (!withinX || !withinY) return AreaGrip::None;
    // The nearer edge wins where a small area brings both within reach.
    const bool nearWest =
        std::abs(x - west) <= toleranceX && std::abs(x - west) <= std::abs(x - east);
    const bool nearEast = !nearWest && std::abs(x - east) <= toleranceX;
    const bool nearNorth =
        std::abs(y - north) <= toleranceY && std::abs(y - north) <= std::abs(y - south);
    const bool nearSouth = !nearNorth && std::abs(y - south) <= toleranceY;
    // Corners come before single edges: at a corner two flags are set, and an edge test placed
    // first would win.
    if (nearNorth && nearWest) return AreaGrip::NorthWest;
    if (nearNorth && nearEast) return AreaGrip::NorthEast;
    if (nearSouth && nearWest) return AreaGrip::SouthWest;
    if (nearSouth && nearEast) return AreaGrip::SouthEast;
    if (nearWest) return AreaGrip::West;
    if (nearEast) return AreaGrip::East;
    if (nearNorth) return AreaGrip::North;
    if (nearSouth) return AreaGrip::South;
    const bool inside = x > west && x < east && y > north && y < south;
    return inside ? AreaGrip::Move : AreaGrip::None;
}

void CellAt(double x, double y, int32_t cols, int32_t rows, int32_t& col, int32_t& row) {
    const auto cell = [](double place, int32_t count) {
        if (!(place >= 0.0)) return 0;  // NaN too
        // Tested before the cast, as a double too large for int32_t cannot be converted. With 5
        // columns, 4.7 and 5.0 both give 4.
        if (place >= count) return std::max(count - 1, 0);
        return std::min(static_cast<int32_t>(place), std::max(count - 1, 0));
    };
    col = cell(x, cols);
    row = cell(y, rows);
}

GridArea SpanArea(int32_t col0, int32_t row0, int32_t col1, int32_t row1, int32_t cols,
                  int32_t rows) {
    const auto span = [](int32_t a, int32_t b, int32_t count, int32_t& first, int32_t& size) {
        a = std::clamp(a, 0, std::max(count - 1, 0));
        b = std::clamp(b, 0, std::max(count - 1, 0));
        first = std::min(a, b);
        size = std::max(a, b) - first + 1;
        const int32_t least = LeastSize(count);
        // A single cell grows east or south; at the far edge first steps back instead: cell 9 of
        // 10 gives first 8, size 2.
        if (size < least) {
            size = least;
            first = std::min(first, count - size);
        }
    };
    GridArea area;
    span(col0, col1, cols, area.firstCol, area.cols);
    span(row0, row1, rows, area.firstRow, area.rows);
    return area;
}

GridArea DragArea(const GridArea& start, AreaGrip grip, int32_t dCols, int32_t dRows, int32_t cols,
                  int32_t rows) {
    int32_t west = start.firstCol;
    int32_t east = start.firstCol + start.cols;
    int32_t north = start.firstRow;
    int32_t south = start.firstRow + start.rows;
    switch (grip) {
        case AreaGrip::None:
            return start;
        case AreaGrip::Move: {
            // The bounds are the free cells on either side: with 10 columns, an area over columns
            // 6 to 8 has east 9 and moves at most 1 east or 6 west.
            const int32_t dx = std::clamp(dCols, -west, cols - east);
            const int32_t dy = std::clamp(dRows, -north, rows - south);
            return GridArea{north + dy, west + dx, start.rows, start.cols};
        }
        case AreaGrip::West:
        case AreaGrip::NorthWest:
        case AreaGrip::SouthWest:
            MoveEdge(west, east, true, dCols, cols);
            break;
        case AreaGrip::East:
        case AreaGrip::NorthEast:
        case AreaGrip::SouthEast:
            MoveEdge(west, east, false, dCols, cols);
            break;
        default:
            break;
    }
    // A corner passes through both switches, columns above and rows here; neither axis affects the
    // other.
    switch (grip) {
        case AreaGrip::North:
        case AreaGrip::NorthWest:
        case AreaGrip::NorthEast:
            MoveEdge(north, south, true, dRows, rows);
            break;
        case AreaGrip::South:
        case AreaGrip::SouthWest:
        case AreaGrip::SouthEast:
            MoveEdge(north, south, false, dRows, rows);
            break;
        default:
            break;
    }
    return GridArea{north, west, south - north, east - west};
}

bool IsWholeGrid(const GridArea& area, int32_t cols, int32_t rows) {
    return area.firstRow == 0 && area.firstCol == 0 && area.rows == rows && area.cols == cols;
}
