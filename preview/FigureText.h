#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Conversion.h"
#include "GridArea.h"
#include "TerrainGrid.h"

// The texts the preview window shows its figures in: written here, without the toolkit, so
// that what the user reads can be checked against the files written. Numbers are written
// without the C locale (a decimal point, digits grouped by commas).

// 1234567 as "1,234,567".
std::string GroupedDigits(uint64_t value);

// value with decimals digits after the point, grouped before it: "1,234.5", "-1.0".
std::string GroupedFixed(double value, int decimals);

// The lines of an estimate, one a fact.
struct EstimateLines {
    std::string size;  // "出力 80 × 60 点　三角形 9,322"; simplified (the glb's and STL's
                       // surface): "出力 450 × 300 点　三角形 1,234（簡略化、誤差 0.98 m）",
                       // and when the budget left land out of the glb, before "）":
                       // "、三角形の上限のため陸の一部が欠けています"
    std::string vrml;  // "VRML 1,234,567 バイト（1.2 MB）"; when the simplified surface
                       // has more points: "VRML 1,234,567 バイト（1.2 MB、80 × 60 点）"
    std::string glb;   // "glTF 876,543 バイト（0.9 MB）"
    std::string stl;   // "STL 1,245,684 バイト（1.2 MB）"
    // The 3MF package and the web page: "3MF 345,678 バイト（0.3 MB）　web ページ 1,234,567
    // バイト（1.2 MB）"; a large solid's package told from a sample: "3MF 約 3,450,000 バイト
    // （約 3.5 MB）".
    std::string packages;
    std::string tif;  // "GeoTIFF 7,203,932 バイト（7.2 MB、2,250 × 1,500 点）"; told from a
                      // sample: "GeoTIFF 約 7,200,000 バイト（約 7.2 MB、2,250 × 1,500 点）"
    std::string extent;  // "実寸 11.25 × 9.26 km　標高 -1.0 〜 1,234.5 m" (the heights of the
                         // points with data; "標高 なし" when every point is without data)
    std::string print;  // "STL 150.0 × 123.4 × 45.6 mm（台 2 mm を含む）"
    // The share of the area without data, and what the files hold there:
    // "データなし 37.2 %（灰色、出力では標高 -1 m）"; empty when every point has data. A share
    // above none shows as at least 0.1 %, one short of all as at most 99.9 %.
    std::string noData;
    // The solid's parts and footprint, shown after the STL line: "立体 3 個　底面 1,234.5 mm²";
    // tiled, also the tiles: "立体 5 個　底面 1,234.5 mm²　タイル 2 × 2（3 枚、海のみ 1 枚）";
    // empty when no solid can be made.
    std::string solid;
    // Tiled: each tile, row by row from the north: "1-2　336,084 バイト　75.0 × 54.9 × 4.2 mm"
    // or "1-1　海のみ（書き出しません）".
    std::vector<std::string> tiles;
};

// The lines for estimate, print being the measures it was made with. A format that cannot be
// written (its fault set) says why instead of a size: too large, no extent for a solid, a
// texture that cannot be read, memory that cannot be had.
EstimateLines DescribeEstimate(const ModelEstimate& estimate, const PrintOptions& print);

// An area by its corners, degrees (FormatDegrees): "南西 35.25, 138.5　北東 35.258, 138.512".
std::string AreaCornersText(const GeoBounds& bounds);

// An area's size in points and, by the grid's spacing (metres), on the ground:
// "225 × 150 点（1.13 × 0.93 km）".
std::string AreaSizeText(const GridArea& area, double cellSizeX, double cellSizeY);

// The products a grid of gridPoints points was joined from, finest first, by their tiles:
// "DEM5A 67 枚、DEM10B 1 枚（補間 33 %）". A product coarser than the grid says for what share
// of the grid's points its heights were interpolated, in whole percent (a share above none
// shown as at least 1 %, one short of all as at most 99 %). Empty without products.
std::string ProductsText(const std::vector<GridProduct>& products, std::size_t gridPoints);
