// A tile of a uniform mesh: its cells are known by row and column, so its neighbours, its
// outline and its bottom come from the grid itself, without a list of triangles.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "SolidParts.h"

namespace {

// The cells of one tile, numbered from 0: cell (r, c) of the tile's lines (firstRow < r <=
// lastRow, firstCol < c <= lastCol) holds triangles 2k (the first of CellTriangle) and 2k + 1.
struct TileCells {
    int32_t firstRow, lastRow, firstCol, lastCol;
    int32_t across;  // cells a row
    int64_t meshCols;

    bool Inside(int32_t r, int32_t c) const {
        return r > firstRow && r <= lastRow && c > firstCol && c <= lastCol;
    }
    uint32_t Index(int32_t r, int32_t c, bool second) const {
        return static_cast<uint32_t>(
            (static_cast<int64_t>(r - firstRow - 1) * across + (c - firstCol - 1)) * 2 +
            (second ? 1 : 0));
    }
    SolidPoint Point(int32_t r, int32_t c) const {
        return static_cast<SolidPoint>(static_cast<int64_t>(r) * meshCols + c);
    }
    // The tile's own number of a point within its lines.
    std::size_t Local(int32_t r, int32_t c) const {
        return static_cast<std::size_t>(r - firstRow) * static_cast<std::size_t>(across + 1) +
               static_cast<std::size_t>(c - firstCol);
    }
};

// The bottom of one strip between two rows' lines, its northern chain top and its southern
// chain low (base points, west to east, one at least each and three in all): zipped west to
// east, the chain that lags advanced; facing down, each facet turns clockwise seen from above.
void ZipStrip(const std::vector<SolidPoint>& top, const std::vector<SolidPoint>& low,
              std::vector<SolidPoint>& bottom) {
    const std::size_t n = top.size() - 1, m = low.size() - 1;
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        const bool advanceTop = j == m || (i < n && (i + 1) * m <= (j + 1) * n);
        if (advanceTop) {
            bottom.insert(bottom.end(), {low[j], top[i], top[i + 1]});
            ++i;
        } else {
            bottom.insert(bottom.end(), {low[j], top[i], low[j + 1]});
            ++j;
        }
    }
}

// An edge of the outline, the surface on its left: from point a to point b.
struct Edge {
    int32_t ar, ac, br, bc;
};

// The wedges of kept triangles around a point the outline passes more than once. Each wedge
// is passed once: in by the edge from its last triangle, out by the edge from its first. The
// passes after the first get a point up the wall of their own, at k / n of its height.
struct Pinch {
    std::array<SolidPoint, 3> outTo{}, inFrom{}, split{};
    int count = 0;

    SolidPoint SplitOut(SolidPoint to) const {
        for (int k = 0; k < count; ++k) {
            if (outTo[k] == to) return split[k];
        }
        return kNoSolidPoint;
    }
    SolidPoint SplitIn(SolidPoint from) const {
        for (int k = 0; k < count; ++k) {
            if (inFrom[k] == from) return split[k];
        }
        return kNoSolidPoint;
    }
};

// A tile of the rectangle: every cell kept, so its outline is its four sides and its parts one;
// laid out from its lines alone, without a pass over its cells. The walls run around from the
// north-east corner as the rectangle's do; the bottom is a strip a row of cells, between the
// row's two ends (every point of the northern and southern sides, which the walls hold).
void RectangleTile(const PreparedMesh& mesh, SolidTile& tile) {
    const TileCells cells{
        tile.firstRow, tile.lastRow, tile.firstCol, tile.lastCol, tile.lastCol - tile.firstCol,
        mesh.outCols};
    const int32_t c0 = tile.firstCol, c1 = tile.lastCol, r0 = tile.firstRow, r1 = tile.lastRow;
    tile.topTriangles = 2 * static_cast<int64_t>(c1 - c0) * (r1 - r0);
    tile.parts = 1;
    tile.westGrid = mesh.GridCol(c0);
    tile.eastGrid = mesh.GridCol(c1);
    tile.northGrid = mesh.GridRow(r0);
    tile.southGrid = mesh.GridRow(r1);
    tile.footprintSquareMetres = (tile.eastGrid - tile.westGrid) * mesh.cellSizeX *
                                 (tile.southGrid - tile.northGrid) * mesh.cellSizeY;
    tile.lowestMetres = tile.highestMetres = SolidHeightMetres(mesh.vertices[cells.Point(r0, c0)]);
    for (int32_t r = r0; r <= r1; ++r) {
        for (int32_t c = c0; c <= c1; ++c) {
            const double h = SolidHeightMetres(mesh.vertices[cells.Point(r, c)]);
            tile.lowestMetres = std::min(tile.lowestMetres, h);
            tile.highestMetres = std::max(tile.highestMetres, h);
        }
    }
    std::vector<SolidPoint> loop;
    for (int32_t c = c1; c > c0; --c) loop.push_back(cells.Point(r0, c));
    for (int32_t r = r0; r < r1; ++r) loop.push_back(cells.Point(r, c0));
    for (int32_t c = c0; c < c1; ++c) loop.push_back(cells.Point(r1, c));
    for (int32_t r = r1; r > r0; --r) loop.push_back(cells.Point(r, c1));
    tile.walls.reserve(loop.size());
    for (std::size_t k = 0; k < loop.size(); ++k) {
        tile.walls.push_back(SolidWall{loop[k], loop[(k + 1) % loop.size()]});
    }
    std::vector<SolidPoint> top, low;
    const auto chain = [&](int32_t line, std::vector<SolidPoint>& into) {
        into.clear();
        const bool side = line == r0 || line == r1;
        for (int32_t c = c0; c <= c1; c = side || c == c1 ? c + 1 : c1) {
            into.push_back(cells.Point(line, c) | kBasePoint);
        }
    };
    for (int32_t r = r0 + 1; r <= r1; ++r) {
        chain(r - 1, top);
        chain(r, low);
        ZipStrip(top, low, tile.bottom);
    }
}

}  // namespace

void LayOutGridTile(const PreparedMesh& mesh, SolidLayout& layout, SolidTile& tile) {
    const bool shaped = layout.shaped;
    tile.topKind = SolidTop::GridCells;
    if (!shaped) {
        RectangleTile(mesh, tile);
        return;
    }
    const TileCells cells{
        tile.firstRow, tile.lastRow, tile.firstCol, tile.lastCol, tile.lastCol - tile.firstCol,
        mesh.outCols};
    const int32_t down = tile.lastRow - tile.firstRow;
    const std::size_t count = 2 * static_cast<std::size_t>(cells.across) * down;
    std::vector<unsigned char> kept(count, 0);
    const auto keeps = [&](int32_t r, int32_t c, bool second) {
        return cells.Inside(r, c) && kept[cells.Index(r, c, second)] != 0;
    };

    // The triangles kept, their area and the extremes of their points.
    bool any = false;
    int32_t west = 0, east = 0, north = 0, south = 0;
    double area = 0;
    for (int32_t r = tile.firstRow + 1; r <= tile.lastRow; ++r) {
        const double dy = (mesh.GridRow(r) - mesh.GridRow(r - 1)) * mesh.cellSizeY;
        for (int32_t c = tile.firstCol + 1; c <= tile.lastCol; ++c) {
            const double dx = (mesh.GridCol(c) - mesh.GridCol(c - 1)) * mesh.cellSizeX;
            for (bool second : {false, true}) {
                const Triangle t = CellTriangle(mesh.outCols, r, c, second);
                if (!SolidKeeps(mesh, shaped, t)) continue;
                kept[cells.Index(r, c, second)] = 1;
                ++tile.topTriangles;
                area += 0.5 * dx * dy;
                const int32_t left = c - 1, right = c;  // both triangles span the cell
                const int32_t up = r - 1, low = r;
                if (!any) {
                    west = left;
                    east = right;
                    north = up;
                    south = low;
                    const double h =
                        SolidHeightMetres(mesh.vertices[static_cast<std::size_t>(t.a)]);
                    tile.lowestMetres = tile.highestMetres = h;
                    any = true;
                }
                west = std::min(west, left);
                east = std::max(east, right);
                north = std::min(north, up);
                south = std::max(south, low);
                for (const int64_t p : {t.a, t.b, t.c}) {
                    const double h = SolidHeightMetres(mesh.vertices[static_cast<std::size_t>(p)]);
                    tile.lowestMetres = std::min(tile.lowestMetres, h);
                    tile.highestMetres = std::max(tile.highestMetres, h);
                }
            }
        }
    }
    if (!any) return;
    tile.footprintSquareMetres = area;
    tile.westGrid = mesh.GridCol(west);
    tile.eastGrid = mesh.GridCol(east);
    tile.northGrid = mesh.GridRow(north);
    tile.southGrid = mesh.GridRow(south);

    // Parts: triangles joined across their edges.
    Joins joins(count);
    for (int32_t r = tile.firstRow + 1; r <= tile.lastRow; ++r) {
        for (int32_t c = tile.firstCol + 1; c <= tile.lastCol; ++c) {
            const uint32_t first = cells.Index(r, c, false), second = first + 1;
            if (!kept[first] && !kept[second]) continue;
            if (kept[first] && kept[second]) joins.Join(first, second);
            if (kept[first] && keeps(r, c - 1, true))
                joins.Join(first, cells.Index(r, c - 1, true));
            if (kept[first] && keeps(r - 1, c, true))
                joins.Join(first, cells.Index(r - 1, c, true));
        }
    }
    for (uint32_t k = 0; k < count; ++k) tile.parts += kept[k] && joins.Root(k) == k ? 1 : 0;

    // The outline: each kept triangle's edges that no kept triangle of the tile shares. The
    // first triangle of a cell runs TL, BL, TR; the second TR, BL, BR.
    std::vector<Edge> outline;
    for (int32_t r = tile.firstRow + 1; r <= tile.lastRow; ++r) {
        for (int32_t c = tile.firstCol + 1; c <= tile.lastCol; ++c) {
            if (keeps(r, c, false)) {
                if (!keeps(r, c - 1, true)) outline.push_back({r - 1, c - 1, r, c - 1});
                if (!keeps(r, c, true)) outline.push_back({r, c - 1, r - 1, c});
                if (!keeps(r - 1, c, true)) outline.push_back({r - 1, c, r - 1, c - 1});
            }
            if (keeps(r, c, true)) {
                if (!keeps(r, c, false)) outline.push_back({r - 1, c, r, c - 1});
                if (!keeps(r + 1, c, false)) outline.push_back({r, c - 1, r, c});
                if (!keeps(r, c + 1, false)) outline.push_back({r, c, r - 1, c});
            }
        }
    }
    const std::size_t points =
        static_cast<std::size_t>(cells.across + 1) * static_cast<std::size_t>(down + 1);
    std::vector<unsigned char> leaving(points, 0);  // outline edges leaving each point
    for (const Edge& e : outline) ++leaving[cells.Local(e.ar, e.ac)];

    // Points the outline passes more than once: around each, the six triangles in
    // counter-clockwise order, each spanning from one neighbour to the next (E, NE, N, W, SW, S).
    std::unordered_map<SolidPoint, Pinch> pinches;
    for (int32_t r = tile.firstRow; r <= tile.lastRow; ++r) {
        for (int32_t c = tile.firstCol; c <= tile.lastCol; ++c) {
            if (leaving[cells.Local(r, c)] < 2) continue;
            const std::array<bool, 6> ring = {keeps(r, c + 1, true), keeps(r, c + 1, false),
                                              keeps(r, c, true),     keeps(r + 1, c, false),
                                              keeps(r + 1, c, true), keeps(r + 1, c + 1, false)};
            const std::array<std::pair<int32_t, int32_t>, 6> towards = {
                {{r, c + 1}, {r - 1, c + 1}, {r - 1, c}, {r, c - 1}, {r + 1, c - 1}, {r + 1, c}}};
            const SolidPoint centre = cells.Point(r, c);
            Pinch pinch;
            for (int k = 0; k < 6; ++k) {
                // A wedge starts where a kept triangle follows one that is not.
                if (!ring[k] || ring[(k + 5) % 6]) continue;
                int last = k;
                while (ring[(last + 1) % 6]) last = (last + 1) % 6;
                const auto& out = towards[k];
                const auto& in = towards[(last + 1) % 6];
                pinch.outTo[pinch.count] = cells.Point(out.first, out.second);
                pinch.inFrom[pinch.count] = cells.Point(in.first, in.second);
                ++pinch.count;
            }
            for (int k = 0; k < pinch.count; ++k) {
                pinch.split[k] = kNoSolidPoint;
                if (k == 0) continue;
                SolidExtra wall;
                wall.kind = SolidExtra::Kind::Wall;
                wall.under = centre;
                wall.fraction = static_cast<double>(k) / pinch.count;
                layout.extras.push_back(wall);
                pinch.split[k] =
                    layout.meshPoints + static_cast<SolidPoint>(layout.extras.size() - 1);
            }
            pinches.emplace(centre, pinch);
        }
    }
    tile.walls.reserve(outline.size());
    for (const Edge& e : outline) {
        SolidWall wall{cells.Point(e.ar, e.ac), cells.Point(e.br, e.bc)};
        if (leaving[cells.Local(e.ar, e.ac)] > 1) wall.splitA = pinches[wall.a].SplitOut(wall.b);
        if (leaving[cells.Local(e.br, e.bc)] > 1) wall.splitB = pinches[wall.b].SplitIn(wall.a);
        tile.walls.push_back(wall);
    }

    // The bottom: one strip a run of kept triangles in a row of cells, between the outline's
    // points on the row's two lines. The strip is a trapezoid (its ends are outline edges: a
    // column's side or a cell's diagonal), and zipping its two chains gives facets that are
    // never flat, each with two corners on one line and one on the other. Where strips of two
    // rows meet, both chains hold the same points (the outline's), so their edges match.
    std::vector<unsigned char> onOutline(points, 0);
    for (const Edge& e : outline) {
        onOutline[cells.Local(e.ar, e.ac)] = 1;
        onOutline[cells.Local(e.br, e.bc)] = 1;
    }
    std::vector<SolidPoint> top, low;
    const auto chain = [&](int32_t line, int32_t from, int32_t to, std::vector<SolidPoint>& into) {
        into.clear();
        for (int32_t c = from; c <= to; ++c) {
            if (onOutline[cells.Local(line, c)]) into.push_back(cells.Point(line, c) | kBasePoint);
        }
    };
    const int32_t slots = 2 * cells.across;
    for (int32_t r = tile.firstRow + 1; r <= tile.lastRow; ++r) {
        for (int32_t s = 0; s < slots;) {
            const auto slotKept = [&](int32_t slot) {
                return kept[cells.Index(r, tile.firstCol + 1 + slot / 2, slot % 2 == 1)] != 0;
            };
            if (!slotKept(s)) {
                ++s;
                continue;
            }
            int32_t end = s;
            while (end + 1 < slots && slotKept(end + 1)) ++end;
            const int32_t startCol = tile.firstCol + 1 + s / 2,
                          endCol = tile.firstCol + 1 + end / 2;
            // A first triangle starts at its cell's west side, a second at its diagonal; a first
            // triangle ends at the diagonal, a second at the cell's east side.
            const int32_t topFrom = s % 2 == 0 ? startCol - 1 : startCol;
            const int32_t lowFrom = startCol - 1;
            const int32_t topTo = endCol;
            const int32_t lowTo = end % 2 == 0 ? endCol - 1 : endCol;
            chain(r - 1, topFrom, topTo, top);
            chain(r, lowFrom, lowTo, low);
            s = end + 1;
            if (top.empty() || low.empty()) continue;  // never: a run's ends are outline edges
            ZipStrip(top, low, tile.bottom);
        }
    }
}
