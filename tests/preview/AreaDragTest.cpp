#include "AreaDrag.h"

#include <gtest/gtest.h>

namespace {

bool Same(const GridArea& a, const GridArea& b) {
    return a.firstRow == b.firstRow && a.firstCol == b.firstCol && a.rows == b.rows &&
           a.cols == b.cols;
}

std::string Show(const GridArea& a) {
    return "rows " + std::to_string(a.firstRow) + "+" + std::to_string(a.rows) + " cols " +
           std::to_string(a.firstCol) + "+" + std::to_string(a.cols);
}

// Columns 10..29 and rows 5..14 of a grid of 100 x 50.
const GridArea kArea{5, 10, 10, 20};
constexpr int32_t kCols = 100;
constexpr int32_t kRows = 50;

}  // namespace

TEST(AreaDrag, GripsAreTheEdgesCornersAndInside) {
    struct Case {
        double x, y;
        AreaGrip grip;
    };
    const Case cases[] = {
        {20.0, 10.0, AreaGrip::Move},      {10.5, 10.0, AreaGrip::West},
        {29.6, 10.0, AreaGrip::East},      {20.0, 4.6, AreaGrip::North},
        {20.0, 15.9, AreaGrip::South},     {9.5, 5.5, AreaGrip::NorthWest},
        {30.5, 4.5, AreaGrip::NorthEast},  {10.0, 15.0, AreaGrip::SouthWest},
        {30.0, 15.0, AreaGrip::SouthEast}, {8.0, 10.0, AreaGrip::None},
        {20.0, 16.5, AreaGrip::None},      {50.0, 40.0, AreaGrip::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GripAt(kArea, c.x, c.y, 1.0, 1.0), c.grip) << c.x << "," << c.y;
    // An area narrower than the reach of both edges: the nearer edge wins.
    const GridArea thin{0, 10, 10, 2};
    EXPECT_EQ(GripAt(thin, 10.4, 5.0, 1.0, 1.0), AreaGrip::West);
    EXPECT_EQ(GripAt(thin, 11.6, 5.0, 1.0, 1.0), AreaGrip::East);
}

TEST(AreaDrag, CellsAreTheOnesUnderThePlaceWithinTheGrid) {
    struct Case {
        double x, y;
        int32_t col, row;
    };
    const Case cases[] = {{0.0, 0.0, 0, 0},      {0.99, 49.99, 0, 49}, {99.5, 3.2, 99, 3},
                          {100.0, 50.0, 99, 49}, {-4.0, -0.1, 0, 0},   {1e300, 7.0, 99, 7}};
    for (const Case& c : cases) {
        int32_t col = -1, row = -1;
        CellAt(c.x, c.y, kCols, kRows, col, row);
        EXPECT_EQ(col, c.col) << c.x;
        EXPECT_EQ(row, c.row) << c.y;
    }
}

TEST(AreaDrag, ASpanTakesBothEndCellsInEitherOrder) {
    struct Case {
        int32_t col0, row0, col1, row1;
        GridArea area;
    };
    const Case cases[] = {
        {3, 4, 7, 9, {4, 3, 6, 5}},
        {7, 9, 3, 4, {4, 3, 6, 5}},        // dragged towards the north-west
        {5, 5, 5, 5, {5, 5, 2, 2}},        // a click: the least area, east and south of it
        {99, 49, 99, 49, {48, 98, 2, 2}},  // in the last cell: grown west and north
        {-5, -5, 200, 200, {0, 0, 50, 100}},
    };
    for (const Case& c : cases) {
        const GridArea area = SpanArea(c.col0, c.row0, c.col1, c.row1, kCols, kRows);
        EXPECT_TRUE(Same(area, c.area)) << Show(area) << " for " << c.col0 << "," << c.row0;
    }
    // A grid of one row and column has only that.
    EXPECT_TRUE(Same(SpanArea(0, 0, 3, 3, 1, 1), GridArea{0, 0, 1, 1}));
}

TEST(AreaDrag, EdgesMoveAloneAndTheAreaMovesWhole) {
    struct Case {
        AreaGrip grip;
        int32_t dCols, dRows;
        GridArea area;
    };
    const Case cases[] = {
        {AreaGrip::Move, 5, -2, {3, 15, 10, 20}},
        {AreaGrip::Move, -50, 100, {40, 0, 10, 20}},  // held within the grid at its size
        {AreaGrip::West, -4, 7, {5, 6, 10, 24}},      // the rows do not follow a west edge
        {AreaGrip::West, 30, 0, {5, 28, 10, 2}},      // not past the east edge less 2
        {AreaGrip::East, 100, 0, {5, 10, 10, 90}},    // not off the grid
        {AreaGrip::North, 3, -9, {0, 10, 15, 20}},
        {AreaGrip::South, 0, -20, {5, 10, 2, 20}},
        {AreaGrip::NorthWest, -1, -1, {4, 9, 11, 21}},
        {AreaGrip::SouthEast, 2, 3, {5, 10, 13, 22}},
        {AreaGrip::NorthEast, -3, 2, {7, 10, 8, 17}},
        {AreaGrip::SouthWest, 1, 1, {5, 11, 11, 19}},
        {AreaGrip::None, 9, 9, kArea},
    };
    for (const Case& c : cases) {
        const GridArea area = DragArea(kArea, c.grip, c.dCols, c.dRows, kCols, kRows);
        EXPECT_TRUE(Same(area, c.area)) << Show(area) << " after " << static_cast<int>(c.grip)
                                        << " by " << c.dCols << "," << c.dRows;
    }
}

TEST(AreaDrag, TheWholeGridIsKnownAsSuch) {
    EXPECT_TRUE(IsWholeGrid(GridArea{0, 0, 50, 100}, kCols, kRows));
    EXPECT_FALSE(IsWholeGrid(GridArea{0, 0, 50, 99}, kCols, kRows));
    EXPECT_FALSE(IsWholeGrid(GridArea{1, 0, 49, 100}, kCols, kRows));
}
