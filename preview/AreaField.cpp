/*
 * Turns an area's bounds into the field's text, and typed text back into an area of the grid.
 * Reading has two stages: the text is parsed strictly into four numbers, then these are matched to
 * the grid, and a failure at either stage gives its own reason. The parser works on a view that
 * shrinks from the front as each piece is taken.
 */
#include "AreaField.h"

#include <charconv>
#include <cmath>
#include <string>

#include "NumberField.h"

namespace {

// Drops the spaces (ASCII and the full-width one) at text's start.
void SkipSpaces(std::string_view& text) {
    for (;;) {
        if (!text.empty() && (text[0] == ' ' || text[0] == '\t')) {
            text.remove_prefix(1);
        } else if (text.substr(0, 3) == "\u3000") {
            text.remove_prefix(3);
        } else {
            return;
        }
    }
}

// Takes a separator from text's start; false when there is none.
bool TakeSeparator(std::string_view& text) {
    for (const std::string_view separator : {",", "\uFF0C", "\u3001"}) {
        if (text.substr(0, separator.size()) == separator) {
            text.remove_prefix(separator.size());
            return true;
        }
    }
    return false;
}

}  // namespace

std::string AreaFieldText(const GeoBounds& bounds) {
    return FormatDegrees(bounds.south) + "," + FormatDegrees(bounds.west) + "," +
           FormatDegrees(bounds.north) + "," + FormatDegrees(bounds.east);
}

std::optional<std::array<double, 4>> ReadAreaField(std::string_view typed) {
    // The fields' one reading of a Japanese input method's forms.
    const std::string folded = NumberFieldText(typed);
    // Only a view: folded must live as long as text is read.
    std::string_view text = folded;
    std::array<double, 4> corners{};
    for (std::size_t k = 0; k < corners.size(); ++k) {
        SkipSpaces(text);
        if (k > 0) {
            if (!TakeSeparator(text)) return std::nullopt;
            SkipSpaces(text);
        }
        // from_chars takes no "+": a sign is only ever "-".
        const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(),
                                                         corners[k], std::chars_format::fixed);
        // Even places hold latitudes, odd ones longitudes.
        const double limit = k % 2 == 0 ? 90.0 : 180.0;
        // Written as a negated comparison so that "nan", which from_chars accepts, fails too.
        if (r.ec != std::errc() || r.ptr == text.data() || !(std::fabs(corners[k]) <= limit))
            return std::nullopt;
        text.remove_prefix(static_cast<std::size_t>(r.ptr - text.data()));
    }
    SkipSpaces(text);
    // A fifth number or a unit after the fourth makes the whole text invalid.
    if (!text.empty()) return std::nullopt;
    return corners;
}

Result<GridArea> AreaOfField(const TerrainGrid& grid, std::string_view text) {
    const std::optional<std::array<double, 4>> corners = ReadAreaField(text);
    if (!corners) {
        return MakeFault(
            FaultKind::BadArea,
            "範囲は「緯度,経度,緯度,経度」（度）で、向かい合う二つの角を入力してください");
    }
    const GeoBounds& b = grid.bounds;
    // Checked before the corners are matched, so that such a grid gets this reason and not the one
    // about lying outside.
    if (!(b.north > b.south && b.east > b.west)) {
        return MakeFault(FaultKind::BadArea,
                         "このデータには緯度経度の広がりがないため、範囲を度で指定できません");
    }
    const Result<GridArea> area =
        AreaOfDegrees(grid, (*corners)[0], (*corners)[1], (*corners)[2], (*corners)[3]);
    if (!area) {
        return MakeFault(FaultKind::BadArea,
                         "範囲がデータの外です（データは " + AreaFieldText(grid.bounds) + "）");
    }
    return area;
}
