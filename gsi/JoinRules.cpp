#include "JoinRules.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <tuple>

#include "MeshCode.h"
#include "PrintableText.h"
#include "XmlSpace.h"

namespace {

std::string SourceOf(const DemTile& tile) {
    return "\"" + PrintableText(tile.source) + "\"";
}

std::string Named(const DemTile& tile) {
    const std::string mesh = "mesh " + PrintableText(tile.meshCode);
    return tile.source.empty() ? "the tile of " + mesh : SourceOf(tile) + " (" + mesh + ")";
}

using BoundsKey = std::tuple<int64_t, int64_t, int64_t, int64_t>;

BoundsKey KeyOf(const MeshBounds& b) {
    return {b.south, b.west, b.north, b.east};
}

// Whether the mesh of code lies inside one of meshes: a 3rd mesh inside its 2nd or 1st mesh,
// a 2nd mesh inside its 1st (their codes are its first 6 or 4 digits).
bool InsideAnother(std::string_view code, const std::set<BoundsKey>& meshes) {
    while (!code.empty() && IsXmlSpace(code.front())) code.remove_prefix(1);
    while (!code.empty() && IsXmlSpace(code.back())) code.remove_suffix(1);
    for (const std::size_t digits : {std::size_t{6}, std::size_t{4}}) {
        MeshBounds outer{};
        if (code.size() > digits && MeshCodeBounds(code.substr(0, digits), outer) &&
            meshes.count(KeyOf(outer)) != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

Fault CheckJoinSpread(const std::vector<TilePlace>& places, int64_t gridCols, int64_t gridRows) {
    if (places.empty() || gridCols < 1 || gridRows < 1) return {};
    // Counts beyond any real grid saturate instead of overflowing.
    constexpr int64_t kMost = std::numeric_limits<int64_t>::max() / kMaxJoinSpread;
    const int64_t gridPoints = gridCols > kMost / gridRows ? kMost : gridCols * gridRows;
    if (gridPoints <= kJoinPointsAlwaysAllowed) return {};
    // Each place once: a tile given twice covers its points once.
    auto colsOf = [](const TilePlace* p) { return p->cols > 0 ? p->cols : p->tile->cols; };
    auto rowsOf = [](const TilePlace* p) { return p->rows > 0 ? p->rows : p->tile->rows; };
    std::vector<const TilePlace*> distinct;
    distinct.reserve(places.size());
    for (const TilePlace& place : places) distinct.push_back(&place);
    auto at = [&](const TilePlace* p) {
        return std::make_tuple(p->row, p->col, colsOf(p), rowsOf(p));
    };
    std::stable_sort(distinct.begin(), distinct.end(),
                     [&](const TilePlace* a, const TilePlace* b) { return at(a) < at(b); });
    distinct.erase(
        std::unique(distinct.begin(), distinct.end(),
                    [&](const TilePlace* a, const TilePlace* b) { return at(a) == at(b); }),
        distinct.end());
    // Meshes either hold one another or do not meet: the points covered are those of the
    // meshes that lie inside no other.
    std::set<BoundsKey> meshes;
    for (const TilePlace* p : distinct) {
        MeshBounds bounds{};
        if (MeshCodeBounds(p->tile->meshCode, bounds)) meshes.insert(KeyOf(bounds));
    }
    int64_t present = 0;
    for (const TilePlace* p : distinct) {
        if (InsideAnother(p->tile->meshCode, meshes)) continue;
        const int64_t cols = colsOf(p);
        const int64_t rows = rowsOf(p);
        present = std::min(kMost, present + (cols > kMost / rows ? kMost : cols * rows));
    }
    if (JoinSpreadAllowed(gridPoints, present)) return {};

    // The farthest pair in rows plus columns lies on one of the two diagonals: the tiles with
    // the least and the most of row + column, or of row - column (centres, doubled).
    const TilePlace* extreme[4] = {distinct[0], distinct[0], distinct[0], distinct[0]};
    auto sum = [&](const TilePlace* p) { return 2 * p->row + rowsOf(p) + 2 * p->col + colsOf(p); };
    auto difference = [&](const TilePlace* p) {
        return 2 * p->row + rowsOf(p) - 2 * p->col - colsOf(p);
    };
    for (const TilePlace* p : distinct) {
        if (sum(p) < sum(extreme[0])) extreme[0] = p;
        if (sum(p) > sum(extreme[1])) extreme[1] = p;
        if (difference(p) < difference(extreme[2])) extreme[2] = p;
        if (difference(p) > difference(extreme[3])) extreme[3] = p;
    }
    const bool bySum =
        sum(extreme[1]) - sum(extreme[0]) >= difference(extreme[3]) - difference(extreme[2]);
    const TilePlace* a = bySum ? extreme[0] : extreme[2];
    const TilePlace* b = bySum ? extreme[1] : extreme[3];
    // Named in the order they were given.
    const DemTile& one = *std::min(a, b)->tile;
    const DemTile& other = *std::max(a, b)->tile;
    return MakeFault(FaultKind::TooLarge,
                     "the tiles lie too far apart to join: " + Named(one) + " and " + Named(other) +
                         " would make a grid of " + std::to_string(gridCols) + "x" +
                         std::to_string(gridRows) + " points, more than " +
                         std::to_string(kMaxJoinSpread) + " times the " + std::to_string(present) +
                         " points of the " + std::to_string(distinct.size()) +
                         " tiles; choose a part with --area, or convert the tiles apart");
}
