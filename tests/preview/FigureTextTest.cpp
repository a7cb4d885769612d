/*
 * Pins the Japanese lines shown for a model's estimated output, character for character.
 * GroupedDigits and GroupedFixed are checked alone first; the same grouping and rounding then
 * appear in the lines DescribeEstimate makes from an estimate and the print options. Several tests
 * change one estimate step by step and describe it again, so a value set earlier still holds in
 * later checks. The last tests cover the texts for an area's corners and size and for the products
 * a grid was made from.
 */
#include "FigureText.h"

#include <gtest/gtest.h>

TEST(FigureText, NumbersAreGroupedWithAPointWhateverTheLocale) {
    EXPECT_EQ(GroupedDigits(0), "0");
    EXPECT_EQ(GroupedDigits(999), "999");
    EXPECT_EQ(GroupedDigits(1000), "1,000");
    EXPECT_EQ(GroupedDigits(36123456), "36,123,456");
    EXPECT_EQ(GroupedFixed(1234.56, 1), "1,234.6");
    EXPECT_EQ(GroupedFixed(-1.0, 1), "-1.0");
    // The sign does not count as a digit: seven digits give two commas, and none follows the
    // minus.
    EXPECT_EQ(GroupedFixed(-1234567.0, 0), "-1,234,567");
    EXPECT_EQ(GroupedFixed(0.004, 2), "0.00");
    // Rounding comes before grouping: 999.96 becomes 1000.0, which then needs a comma that 999
    // does not.
    EXPECT_EQ(GroupedFixed(999.96, 1), "1,000.0");
}

TEST(FigureText, EveryFactHasItsLine) {
    ModelEstimate estimate;
    estimate.outCols = 80;
    estimate.outRows = 60;
    estimate.triangles = 9322;
    estimate.vrmlBytes = 1234567;
    estimate.glbBytes = 876543;
    estimate.stlBytes = 1245684;
    estimate.widthKm = 11.254;
    estimate.depthKm = 9.256;
    estimate.lowestMetres = -1.0;
    estimate.highestMetres = 1234.5;
    estimate.printWidthMm = 150.0;
    estimate.printDepthMm = 123.36;
    estimate.printHeightMm = 45.64;
    PrintOptions print;
    print.base = 2.5;
    const EstimateLines lines = DescribeEstimate(estimate, print);
    EXPECT_EQ(lines.size, "出力 80 × 60 点　三角形 9,322");
    EXPECT_EQ(lines.vrml, "VRML 1,234,567 バイト（1.2 MB）");
    // Megabytes are decimal: 876,543 / 1,000,000 rounds to 0.9, where dividing by 1,048,576 would
    // give 0.8.
    EXPECT_EQ(lines.glb, "glTF 876,543 バイト（0.9 MB）");
    EXPECT_EQ(lines.stl, "STL 1,245,684 バイト（1.2 MB）");
    // Nothing about a raster is set in this estimate, and the line then says the GeoTIFF cannot be
    // written instead of giving a size.
    EXPECT_EQ(lines.tif, "GeoTIFF 書き出せません");
    EXPECT_EQ(lines.extent, "実寸 11.25 × 9.26 km　標高 -1.0 〜 1,234.5 m");
    // The base is only named as part of the height, not added to it: 45.64 is shown as 45.6
    // although the base is 2.5.
    EXPECT_EQ(lines.print, "STL 150.0 × 123.4 × 45.6 mm（台 2.5 mm を含む）");
    EXPECT_EQ(lines.solid, "立体 0 個　底面 0.0 mm²");
    EXPECT_TRUE(lines.tiles.empty());

    // Simplified to a bound: the triangles are the simplified surface's, with the error reached.
    estimate.simplifiedCols = 80;
    estimate.simplifiedRows = 60;
    estimate.simplifiedTriangles = 1234;
    estimate.errorMetres = 0.984;
    // The estimate still holds 9,322 triangles from before; the simplified count of 1,234 takes
    // its place in the line.
    const EstimateLines bounded = DescribeEstimate(estimate, print);
    EXPECT_EQ(bounded.size, "出力 80 × 60 点　三角形 1,234（簡略化、誤差 0.98 m）");
    // The simplified surface has the same 80 × 60 points as the uniform grid here, so the VRML
    // line has no need to name them.
    EXPECT_EQ(bounded.vrml, "VRML 1,234,567 バイト（1.2 MB）");
    // ... from more points than the uniform grid the VRML file keeps, which its line names.
    estimate.simplifiedCols = 450;
    estimate.simplifiedRows = 300;
    const EstimateLines everyPoint = DescribeEstimate(estimate, print);
    EXPECT_EQ(everyPoint.size, "出力 450 × 300 点　三角形 1,234（簡略化、誤差 0.98 m）");
    EXPECT_EQ(everyPoint.vrml, "VRML 1,234,567 バイト（1.2 MB、80 × 60 点）");
    EXPECT_EQ(everyPoint.glb, "glTF 876,543 バイト（0.9 MB）");
    // A budget spent before the land under the sea left out was in the model says so.
    estimate.landLeftOut = true;
    EXPECT_EQ(DescribeEstimate(estimate, print).size,
              "出力 450 × 300 点　三角形 1,234（簡略化、誤差 0.98 m、三角形の上限のため陸の一部が"
              "欠けています）");
}

TEST(FigureText, TheSolidsPartsFootprintAndEveryTile) {
    ModelEstimate estimate;
    estimate.stlBytes = 2 * 336084;
    estimate.stlParts = 3;
    estimate.stlFootprintMm2 = 12345.67;
    TileEstimate sea;
    sea.atSea = true;
    TileEstimate land;
    land.col = 1;
    land.bytes = 336084;
    land.widthMm = 75.04;
    land.depthMm = 54.87;
    land.heightMm = 4.17;
    // Copied only after every field of the land tile is filled, so both tiles show the same bytes
    // and dimensions.
    TileEstimate south = land;
    south.row = 1;
    TileEstimate southWest = sea;
    southWest.row = 1;
    // Row by row from the north, west to east within a row, which is the order of the lines below.
    estimate.stlTiles = {sea, land, southWest, south};
    PrintOptions print;
    print.tileCols = 2;
    print.tileRows = 2;
    const EstimateLines lines = DescribeEstimate(estimate, print);
    // Files are counted without the tiles at sea: four tiles less two leaves 2, whose 336,084
    // bytes each make up the total.
    EXPECT_EQ(lines.stl, "STL 672,168 バイト（0.7 MB、2 ファイル）");
    EXPECT_EQ(lines.solid, "立体 3 個　底面 12,345.7 mm²　タイル 2 × 2（2 枚、海のみ 2 枚）");
    ASSERT_EQ(lines.tiles.size(), 4u);
    EXPECT_EQ(lines.tiles[0], "1-1　海のみ（書き出しません）");
    // Tiles are named column first and counted from 1, so column 1, row 0 is "2-1".
    EXPECT_EQ(lines.tiles[1], "2-1　336,084 バイト　75.0 × 54.9 × 4.2 mm");
    EXPECT_EQ(lines.tiles[3], "2-2　336,084 バイト　75.0 × 54.9 × 4.2 mm");

    // No solid: neither line.
    estimate.stlFault = MakeFault(FaultKind::NoLand, "no land");
    // The tiles, parts and bytes are all still set in the estimate; the fault alone must keep them
    // out of the lines.
    const EstimateLines none = DescribeEstimate(estimate, print);
    EXPECT_EQ(none.stl, "STL 陸地がないため立体を作れません");
    EXPECT_EQ(none.solid, "");
    EXPECT_TRUE(none.tiles.empty());
}

// The GeoTIFF's size, exact or about (from a sample: three figures), with its pixels.
TEST(FigureText, TheGeoTiffsSizeSaysWhetherItIsAbout) {
    ModelEstimate estimate;
    estimate.rasterCols = 2250;
    estimate.rasterRows = 1500;
    estimate.tifBytes = 7203932;
    estimate.tifBytesExact = true;
    EXPECT_EQ(DescribeEstimate(estimate, PrintOptions()).tif,
              "GeoTIFF 7,203,932 バイト（7.2 MB、2,250 × 1,500 点）");
    estimate.tifBytesExact = false;
    // An estimate keeps three figures, 7,203,932 becoming 7,200,000, and both the bytes and the
    // megabytes are marked as approximate.
    EXPECT_EQ(DescribeEstimate(estimate, PrintOptions()).tif,
              "GeoTIFF 約 7,200,000 バイト（約 7.2 MB、2,250 × 1,500 点）");
    // With only three digits there is nothing to round away, and 0.000987 MB is shown as 0.0.
    estimate.tifBytes = 987;
    EXPECT_EQ(DescribeEstimate(estimate, PrintOptions()).tif,
              "GeoTIFF 約 987 バイト（約 0.0 MB、2,250 × 1,500 点）");
}

TEST(FigureText, FormatsThatCannotBeWrittenSaySo) {
    ModelEstimate estimate;
    // The message given with a fault does not reach the line: the wording follows from its kind
    // and the format.
    estimate.vrmlFault = MakeFault(FaultKind::TooLarge, "too large for VRML");
    estimate.glbFault = MakeFault(FaultKind::TooLarge, "too large for a glb file");
    estimate.stlFault = MakeFault(FaultKind::NoExtent, "no extent");
    const EstimateLines lines = DescribeEstimate(estimate, PrintOptions());
    EXPECT_EQ(lines.vrml, "VRML 大きすぎて書き出せません");
    EXPECT_EQ(lines.glb, "glTF 大きすぎて書き出せません");
    EXPECT_EQ(lines.stl, "STL 広がりがないため立体を作れません");
    // The STL's fault changes the line of print dimensions too, not just the line of its size.
    EXPECT_EQ(lines.print, "STL の立体は作れません");

    // Each fault in its own words, whatever size came with it; a format without a fault shows
    // its size, even one of 0 bytes.
    const struct {
        FaultKind kind;
        const char* line;
    } cases[] = {
        {FaultKind::TextureUnreadable, "glTF テクスチャ画像を読めないため書き出せません"},
        {FaultKind::NotEnoughMemory, "glTF メモリが足りないため書き出せません"},
        {FaultKind::CannotWrite, "glTF 書き出せません"},
        // A glb without extent is no solid: its own words, not the STL's.
        {FaultKind::NoExtent, "glTF 広がりがないため書き出せません"},
        {FaultKind::None, "glTF 0 バイト（0.0 MB）"},
    };
    for (const auto& c : cases) {
        ModelEstimate texture;
        // A size is set beside each real fault to show that the fault wins, while the case without
        // one has 0 bytes to show that zero is not taken as a failure.
        texture.glbBytes = c.kind == FaultKind::None ? 0 : 876543;
        texture.glbFault = c.kind == FaultKind::None ? Fault() : MakeFault(c.kind, "why");
        EXPECT_EQ(DescribeEstimate(texture, PrintOptions()).glb, c.line);
    }
}

// Points without data: their share, shown to a tenth of a percent (never 0 % for some, nor
// 100 % for fewer than all), and what the files hold there; no line when every point has
// data, and no heights at all when none has.
TEST(FigureText, ThePointsWithoutDataHaveTheirLine) {
    // Plain rounding would give 0.0 % for 0.0004 and 100.0 % for 0.99996; they are held at 0.1 and
    // 99.9. An ordinary share is just rounded: 1450 / 5400 is 26.85 %, shown as 26.9.
    const struct {
        double share;
        const char* line;
    } cases[] = {
        {0.0, ""},
        {1450.0 / 5400.0, "データなし 26.9 %（灰色、出力では標高 -1 m）"},
        {0.0004, "データなし 0.1 %（灰色、出力では標高 -1 m）"},
        {0.99996, "データなし 99.9 %（灰色、出力では標高 -1 m）"},
        {1.0, "データなし 100.0 %（灰色、出力では標高 -1 m）"},
    };
    for (const auto& c : cases) {
        ModelEstimate estimate;
        estimate.widthKm = 2.0;
        estimate.depthKm = 1.5;
        estimate.lowestMetres = 69.04;
        estimate.highestMetres = 175.0;
        estimate.withoutDataShare = c.share;
        const EstimateLines lines = DescribeEstimate(estimate, PrintOptions());
        EXPECT_EQ(lines.noData, c.line) << c.share;
        EXPECT_EQ(lines.extent, "実寸 2.00 × 1.50 km　標高 69.0 〜 175.0 m") << c.share;
    }
    ModelEstimate none;
    none.widthKm = 2.0;
    none.depthKm = 1.5;
    // This flag, not the share, removes the heights: the last case above also has a share of 1.0
    // and still shows its range.
    none.everyPointWithoutData = true;
    none.withoutDataShare = 1.0;
    EXPECT_EQ(DescribeEstimate(none, PrintOptions()).extent, "実寸 2.00 × 1.50 km　標高 なし");
}

TEST(FigureText, AnAreaIsShownByItsCornersAndSize) {
    // Seconds of arc: 35.25 N, 138.5 E to 35.258333333 N, 138.5125 E.
    GeoBounds bounds;
    bounds.south = 35.25 * 3600;
    bounds.west = 138.5 * 3600;
    bounds.north = 35.258333333 * 3600;
    bounds.east = 138.5125 * 3600;
    EXPECT_EQ(AreaCornersText(bounds), "南西 35.25, 138.5　北東 35.258333333, 138.5125");
    // The last two arguments are metres per column and per row: 225 × 5.04 is 1,134 m and 150 ×
    // 6.17 is 925.5 m, shown as 1.13 and 0.93 km.
    EXPECT_EQ(AreaSizeText(GridArea{0, 0, 150, 225}, 5.04, 6.17), "225 × 150 点（1.13 × 0.93 km）");
}

TEST(FigureText, ProductsByTheirTilesAndTheShareInterpolated) {
    const std::size_t mesh = 2250 * 1500;
    // Only products marked as interpolated show a share, their points over the whole grid's:
    // 1,113,750 of 3,375,000 is 33 %. A share of 0.1 % is raised to 1 and one of 99.9 % held at
    // 99, but no points at all stays 0 %. Elsewhere a half rounds up, 5 of 8 being 62.5 % and
    // shown as 63.
    const struct {
        std::vector<GridProduct> products;
        std::size_t points;
        std::string text;
    } cases[] = {
        {{}, mesh, ""},
        {{{"DEM5A", 100, mesh, false}}, mesh, "DEM5A 100 枚"},
        {{{"DEM5A", 67, 2261250, false}, {"DEM10B", 1, 1113750, true}},
         mesh,
         "DEM5A 67 枚、DEM10B 1 枚（補間 33 %）"},
        // A sliver is not none, nearly all is not all.
        {{{"DEM1A", 1234, 99, false}, {"DEM5A", 3, 10, true}, {"DEM10B", 1, 9990, true}},
         10000,
         "DEM1A 1,234 枚、DEM5A 3 枚（補間 1 %）、DEM10B 1 枚（補間 99 %）"},
        {{{"DEM5A", 1, 0, false}, {"DEM10B", 2, 0, true}},
         10,
         "DEM5A 1 枚、DEM10B 2 枚（補間 0 %）"},
        {{{"DEM10B", 1, 10, true}}, 10, "DEM10B 1 枚（補間 100 %）"},
        {{{"DEM10B", 1, 5, true}}, 8, "DEM10B 1 枚（補間 63 %）"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProductsText(c.products, c.points), c.text);
}
