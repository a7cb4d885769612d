/*
 * Formats an estimate, an area and a grid's products as the text the window shows.
 * DescribeEstimate fills one string for each line, and its helpers choose between an exact size, a
 * rounded one and the reason a format cannot be written. Numbers pass through two grouping
 * functions that insert commas into digits already turned into text, so no locale is involved.
 * Lines that do not apply stay empty.
 */
#include "FigureText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "PrintMeasureText.h"

namespace {

// "（1.2 MB）" for bytes, a megabyte being a million bytes as file managers count.
std::string Megabytes(uint64_t bytes) {
    return "（" + GroupedFixed(static_cast<double>(bytes) / 1e6, 1) + " MB）";
}

// "（1.2 MB）", or with a grid of the format's own "（1.2 MB、80 × 60 点）".
std::string Megabytes(uint64_t bytes, const std::string& grid) {
    if (grid.empty()) return Megabytes(bytes);
    return "（" + GroupedFixed(static_cast<double>(bytes) / 1e6, 1) + " MB、" + grid + "）";
}

// Why a format cannot be written, in the figures' words; solid: the STL's.
const char* Unwritable(const Fault& fault, bool solid) {
    switch (fault.kind) {
        case FaultKind::TooLarge:
            return "大きすぎて書き出せません";
        case FaultKind::NoExtent:
            // Only the STL is a solid, so the same fault is worded differently for the other
            // formats.
            return solid ? "広がりがないため立体を作れません" : "広がりがないため書き出せません";
        case FaultKind::NoLand:
            return "陸地がないため立体を作れません";
        case FaultKind::BadTiles:
            return "タイルに分けられません";
        case FaultKind::TextureUnreadable:
            return "テクスチャ画像を読めないため書き出せません";
        case FaultKind::NotEnoughMemory:
            return "メモリが足りないため書き出せません";
        default:
            return "書き出せません";
    }
}

std::string FileLine(const char* format, uint64_t bytes, const Fault& fault,
                     const std::string& grid = {}) {
    // A fault takes the place of the size, and bytes is then not looked at. The std::string makes
    // this a comparison of characters; two plain pointers would compare addresses.
    if (fault) return std::string(format) + " " + Unwritable(fault, format == std::string("STL"));
    return std::string(format) + " " + GroupedDigits(bytes) + " バイト" + Megabytes(bytes, grid);
}

std::string PointsText(int32_t cols, int32_t rows) {
    return std::to_string(cols) + " × " + std::to_string(rows) + " 点";
}

// A size told from a sample, rounded to three figures and said to be about: "約 7,200,000 バイト
// （約 7.2 MB" with the bracket left open for what follows.
std::string AboutBytes(uint64_t value) {
    const double bytes = static_cast<double>(value);
    // The unit is the place of the third figure: for 7,203,932 the logarithm's floor is 6, the
    // unit 10^4, and 720.39 rounds to 720, giving 7,200,000. Below 1,000 the unit stays 1, and for
    // zero too, whose logarithm is minus infinity.
    const double unit = std::pow(10.0, std::max(0.0, std::floor(std::log10(bytes)) - 2));
    const uint64_t rounded = static_cast<uint64_t>(std::round(bytes / unit) * unit);
    return "約 " + GroupedDigits(rounded) + " バイト（約 " + GroupedFixed(bytes / 1e6, 1) + " MB";
}

// The 3MF's and the page's line.
std::string PackagesLine(const ModelEstimate& estimate) {
    std::string line;
    // Only a size known from a sample, neither faulty nor zero, is said to be about; that branch
    // closes the bracket AboutBytes leaves open.
    if (estimate.threeMfFault || estimate.threeMfBytes == 0 || estimate.threeMfBytesExact)
        line = FileLine("3MF", estimate.threeMfBytes, estimate.threeMfFault);
    else
        line = "3MF " + AboutBytes(estimate.threeMfBytes) + "）";
    return line + "　" + FileLine("web ページ", estimate.htmlBytes, estimate.htmlFault);
}

// The GeoTIFF's line: every point of the area a pixel. A size told from a sample is rounded to
// three figures and said to be about.
std::string RasterLine(const ModelEstimate& estimate) {
    // Zero bytes stand for a raster that cannot be written; no fault is consulted here, so no
    // reason is given.
    if (estimate.tifBytes == 0) return "GeoTIFF 書き出せません";
    const std::string points = GroupedDigits(static_cast<uint64_t>(estimate.rasterCols)) + " × " +
                               GroupedDigits(static_cast<uint64_t>(estimate.rasterRows)) + " 点";
    if (estimate.tifBytesExact)
        return "GeoTIFF " + GroupedDigits(estimate.tifBytes) + " バイト" +
               Megabytes(estimate.tifBytes, points);
    return "GeoTIFF " + AboutBytes(estimate.tifBytes) + "、" + points + "）";
}

}  // namespace

std::string GroupedDigits(uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        // A comma goes where the digits still to come are a multiple of three: 1234567 gets one
        // with six left and one with three left. The test of k keeps "123" from starting with a
        // comma.
        if (k > 0 && (digits.size() - k) % 3 == 0) grouped += ',';
        grouped += digits[k];
    }
    return grouped;
}

std::string GroupedFixed(double value, int decimals) {
    // Infinity and NaN have no digits to group.
    if (!std::isfinite(value)) return "-";
    // The largest double has 309 digits before the point, which with sign and point leaves room
    // for 89 decimals.
    char text[400];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    // Rounding comes before grouping, so 999.96 with one decimal becomes "1000.0" and then
    // "1,000.0".
    const std::string fixed(text, end);
    const bool negative = !fixed.empty() && fixed[0] == '-';
    const std::size_t point = fixed.find('.');
    // The sign is left out of the count; otherwise -123 would become "-,123".
    const std::string whole = fixed.substr(
        negative ? 1 : 0, (point == std::string::npos ? fixed.size() : point) - (negative ? 1 : 0));
    std::string grouped;
    for (std::size_t k = 0; k < whole.size(); ++k) {
        if (k > 0 && (whole.size() - k) % 3 == 0) grouped += ',';
        grouped += whole[k];
    }
    return (negative ? "-" : "") + grouped +
           (point == std::string::npos ? std::string() : fixed.substr(point));
}

EstimateLines DescribeEstimate(const ModelEstimate& estimate, const PrintOptions& print) {
    EstimateLines lines;
    // The glb's and STL's surface, simplified from a grid of its own, or the uniform grid of
    // every format; a VRML file keeps the uniform grid, which its line then names.
    const bool simplified = estimate.simplifiedTriangles > 0;
    std::string vrmlGrid;
    if (simplified) {
        lines.size =
            "出力 " + PointsText(estimate.simplifiedCols, estimate.simplifiedRows) + "　三角形 " +
            GroupedDigits(static_cast<uint64_t>(estimate.simplifiedTriangles)) + "（簡略化、誤差 " +
            GroupedFixed(estimate.errorMetres, 2) + " m" +
            (estimate.landLeftOut ? "、三角形の上限のため陸の一部が欠けています" : "") + "）";
        // The VRML line names its grid only when it differs from the one in the size line.
        if (estimate.simplifiedCols != estimate.outCols ||
            estimate.simplifiedRows != estimate.outRows) {
            vrmlGrid = PointsText(estimate.outCols, estimate.outRows);
        }
    } else {
        // A negative count is shown as 0, as the cast to unsigned would turn it into a huge
        // number.
        lines.size = "出力 " + PointsText(estimate.outCols, estimate.outRows) + "　三角形 " +
                     GroupedDigits(static_cast<uint64_t>(std::max<int64_t>(estimate.triangles, 0)));
    }
    lines.vrml = FileLine("VRML", estimate.vrmlBytes, estimate.vrmlFault, vrmlGrid);
    lines.glb = FileLine("glTF", estimate.glbBytes, estimate.glbFault);
    int64_t written = 0;
    // Tiles at sea get no file, so this is the number of STL files, used again for the solid's
    // line below.
    for (const TileEstimate& tile : estimate.stlTiles) written += tile.atSea ? 0 : 1;
    lines.stl =
        FileLine("STL", estimate.stlBytes, estimate.stlFault,
                 estimate.stlTiles.empty() ? std::string() : std::to_string(written) + " ファイル");
    lines.packages = PackagesLine(estimate);
    lines.tif = RasterLine(estimate);
    lines.extent =
        "実寸 " + GroupedFixed(estimate.widthKm, 2) + " × " + GroupedFixed(estimate.depthKm, 2) +
        " km　標高 " +
        (!estimate.everyPointWithoutData ? GroupedFixed(estimate.lowestMetres, 1) + " 〜 " +
                                               GroupedFixed(estimate.highestMetres, 1) + " m"
                                         : std::string("なし"));
    if (estimate.withoutDataShare > 0.0) {
        // Keeps rounding from hiding a small share or completing a large one: 0.04 % shows as 0.1
        // and 99.96 % as 99.9. Only a share of 1 or more shows 100.
        const double percent = std::clamp(estimate.withoutDataShare * 100.0, 0.1, 99.9);
        const double shown = estimate.withoutDataShare >= 1.0 ? 100.0 : percent;
        lines.noData = "データなし " + GroupedFixed(shown, 1) + " %（灰色、出力では標高 -1 m）";
    }
    // With this fault lines.solid stays empty, and the return further down leaves the tiles empty
    // too.
    if (estimate.stlFault) {
        lines.print = "STL の立体は作れません";
    } else {
        lines.print = "STL " + GroupedFixed(estimate.printWidthMm, 1) + " × " +
                      GroupedFixed(estimate.printDepthMm, 1) + " × " +
                      GroupedFixed(estimate.printHeightMm, 1) + " mm（台 " +
                      FormatPrintMeasure(print.base) + " mm を含む）";
        lines.solid = "立体 " + GroupedDigits(static_cast<uint64_t>(estimate.stlParts)) +
                      " 個　底面 " + GroupedFixed(estimate.stlFootprintMm2, 1) + " mm²";
    }
    // From here on the STL is tiled and can be written, so lines.solid already holds its first
    // half and is only added to.
    if (estimate.stlFault || estimate.stlTiles.empty()) return lines;
    lines.solid += "　タイル " + std::to_string(print.tileCols) + " × " +
                   std::to_string(print.tileRows) + "（" + std::to_string(written) + " 枚";
    // As written never exceeds the number of tiles, the unsigned difference cannot wrap.
    if (written < static_cast<int64_t>(estimate.stlTiles.size())) {
        lines.solid += "、海のみ " + std::to_string(estimate.stlTiles.size() - written) + " 枚";
    }
    lines.solid += "）";
    for (const TileEstimate& tile : estimate.stlTiles) {
        // Counted from 1, column first: column 0 of row 1 is "1-2".
        std::string line = std::to_string(tile.col + 1) + "-" + std::to_string(tile.row + 1) + "　";
        if (tile.atSea) {
            line += "海のみ（書き出しません）";
        } else {
            line += GroupedDigits(tile.bytes) + " バイト　" + GroupedFixed(tile.widthMm, 1) +
                    " × " + GroupedFixed(tile.depthMm, 1) + " × " + GroupedFixed(tile.heightMm, 1) +
                    " mm";
        }
        lines.tiles.push_back(std::move(line));
    }
    return lines;
}

std::string AreaCornersText(const GeoBounds& bounds) {
    return "南西 " + FormatDegrees(bounds.south) + ", " + FormatDegrees(bounds.west) + "　北東 " +
           FormatDegrees(bounds.north) + ", " + FormatDegrees(bounds.east);
}

std::string AreaSizeText(const GridArea& area, double cellSizeX, double cellSizeY) {
    // Each point counts as a whole cell: 80 points at 10 m make 0.80 km, not the 79 gaps between
    // them.
    return std::to_string(area.cols) + " × " + std::to_string(area.rows) + " 点（" +
           GroupedFixed(area.cols * cellSizeX / 1000.0, 2) + " × " +
           GroupedFixed(area.rows * cellSizeY / 1000.0, 2) + " km）";
}

std::string ProductsText(const std::vector<GridProduct>& products, std::size_t gridPoints) {
    std::string text;
    for (const GridProduct& product : products) {
        if (!text.empty()) text += "、";
        text += product.name + " " + GroupedDigits(static_cast<uint64_t>(product.tiles)) + " 枚";
        // An empty grid is skipped here because the share below divides by its points.
        if (!product.interpolated || gridPoints == 0) continue;
        const int64_t all = static_cast<int64_t>(gridPoints);
        // Doubling both sides keeps the half in whole numbers: 1 point of 8 is 12.5 %, and (200 +
        // 8) / 16 gives 13.
        int64_t percent = (product.points * 200 + all) / (all * 2);  // rounded half up
        // The limits follow the rounding: 1 point of 1,000 rounds to 0 and is raised to 1, while
        // 999 of 1,000 round to 100 and are lowered to 99.
        if (product.points > 0) percent = std::max<int64_t>(percent, 1);
        if (product.points < all) percent = std::min<int64_t>(percent, 99);
        text += "（補間 " + std::to_string(percent) + " %）";
    }
    return text;
}
