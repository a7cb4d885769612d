// The tiles of a listed (simplified) mesh: its triangles cut along the tiles' lines, then each
// tile closed from its own list of triangles.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "SolidParts.h"

namespace {

// A corner of a piece of a triangle as it is cut: its point, where it lies in output columns
// and rows (the row exact as a fraction, the column exact until rows are cut), and in the
// terms its position is made from.
struct Corner {
    SolidPoint id = 0;
    int64_t x = 0;  // output column, when xExact
    bool xExact = true;
    int64_t yNum = 0, yDen = 1;  // output row yNum / yDen, yDen > 0
    double gx = 0, gy = 0, h = 0;
    // The mesh's edge the piece's side from this corner to the next lies on (its ends' mesh
    // points, lower first), or kNoSolidPoint for a side along a cut.
    SolidPoint edgeA = kNoSolidPoint, edgeB = kNoSolidPoint;
};

using Piece = std::vector<Corner>;

// Where the cuts' points are made once, whichever piece meets them first.
struct CutKey {
    uint64_t a, b;
    int64_t line;
    int kind;  // 0: a mesh edge across a column line, 1: across a row line, 2: a corner of tiles
    bool operator==(const CutKey& o) const {
        return a == o.a && b == o.b && line == o.line && kind == o.kind;
    }
};
struct CutKeyHash {
    std::size_t operator()(const CutKey& k) const {
        uint64_t h = k.a * 0x9E3779B97F4A7C15ull;
        h ^= k.b + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(k.line) * 0xC2B2AE3D27D4EB4Full + static_cast<uint64_t>(k.kind);
        return static_cast<std::size_t>(h ^ (h >> 31));
    }
};

class Cutter {
  public:
    Cutter(const PreparedMesh& mesh, SolidLayout& layout) : mesh_(mesh), layout_(layout) {}

    Corner MeshCorner(SolidPoint v) const {
        const uint32_t cols = static_cast<uint32_t>(mesh_.outCols);
        const uint32_t p = mesh_.points[v];
        Corner corner;
        corner.id = v;
        corner.x = p % cols;
        corner.yNum = p / cols;
        corner.gx = mesh_.GridCol(static_cast<int32_t>(corner.x));
        corner.gy = mesh_.GridRow(static_cast<int32_t>(corner.yNum));
        corner.h = SolidHeightMetres(mesh_.vertices[v]);
        return corner;
    }

    // Which side of column line k, or of row line r, a corner lies: -1 west or north, 0 on, 1.
    static int ColumnSide(const Corner& p, int64_t k) { return p.x < k ? -1 : p.x > k ? 1 : 0; }
    static int RowSide(const Corner& p, int64_t r) {
        const int64_t d = p.yNum - r * p.yDen;
        return d < 0 ? -1 : d > 0 ? 1 : 0;
    }

    // The point where the side from p crosses column line k (its ends strictly apart).
    Corner ColumnCut(const Corner& p, int64_t k) {
        const Corner a = MeshCorner(p.edgeA), b = MeshCorner(p.edgeB);
        Corner cut;
        cut.x = k;
        int64_t den = b.x - a.x;
        int64_t num = a.yNum * den + (k - a.x) * (b.yNum - a.yNum);
        if (den < 0) {
            den = -den;
            num = -num;
        }
        cut.yNum = num;
        cut.yDen = den;
        const CutKey key{p.edgeA, p.edgeB, k, 0};
        cut.id = Find(key, [&](SolidExtra& extra) {
            const double t = static_cast<double>(k - a.x) / static_cast<double>(b.x - a.x);
            extra.gridX = mesh_.GridCol(static_cast<int32_t>(k));
            extra.gridY = a.gy + t * (b.gy - a.gy);
            extra.heightMetres = a.h + t * (b.h - a.h);
        });
        Fill(cut);
        return cut;
    }

    // The point where the side from p to q crosses row line r (p and q strictly apart).
    Corner RowCut(const Corner& p, const Corner& q, int64_t r) {
        Corner cut;
        cut.yNum = r;
        cut.yDen = 1;
        cut.xExact = false;
        if (p.xExact && q.xExact && p.x == q.x) {
            // Along a column: the same point for every piece that meets it.
            cut.xExact = true;
            cut.x = p.x;
            const CutKey key{static_cast<uint64_t>(p.x), 0, r, 2};
            cut.id = Find(key, [&](SolidExtra& extra) {
                const double py = static_cast<double>(p.yNum) / static_cast<double>(p.yDen);
                const double qy = static_cast<double>(q.yNum) / static_cast<double>(q.yDen);
                const double t = (static_cast<double>(r) - py) / (qy - py);
                extra.gridX = mesh_.GridCol(static_cast<int32_t>(p.x));
                extra.gridY = mesh_.GridRow(static_cast<int32_t>(r));
                extra.heightMetres = p.h + t * (q.h - p.h);
            });
        } else {
            const Corner a = MeshCorner(p.edgeA), b = MeshCorner(p.edgeB);
            const CutKey key{p.edgeA, p.edgeB, r, 1};
            cut.id = Find(key, [&](SolidExtra& extra) {
                const double t =
                    static_cast<double>(r - a.yNum) / static_cast<double>(b.yNum - a.yNum);
                extra.gridX = a.gx + t * (b.gx - a.gx);
                extra.gridY = mesh_.GridRow(static_cast<int32_t>(r));
                extra.heightMetres = a.h + t * (b.h - a.h);
            });
        }
        Fill(cut);
        return cut;
    }

    // piece split along a line into its part on the lower side (west or north) and on the
    // higher; either is left empty when it has no area. side(corner) tells the sides; cut(s, e)
    // makes the point where the side from s to e crosses the line. Each corner keeps the mesh
    // edge its side to the next corner lies on, none for a side along the line.
    template <typename Side, typename Cut>
    void Split(const Piece& piece, Side side, Cut cut, Piece& lower, Piece& higher) {
        lower.clear();
        higher.clear();
        const std::size_t n = piece.size();
        bool anyLow = false, anyHigh = false;
        for (const Corner& c : piece) {
            const int s = side(c);
            anyLow = anyLow || s < 0;
            anyHigh = anyHigh || s > 0;
        }
        for (int wanted : {-1, 1}) {
            if ((wanted < 0 && !anyLow) || (wanted > 0 && !anyHigh)) continue;
            Piece& out = wanted < 0 ? lower : higher;
            for (std::size_t k = 0; k < n; ++k) {
                const Corner& s = piece[k];
                const Corner& e = piece[(k + 1) % n];
                const int ss = side(s), es = side(e);
                const bool crossing = ss * es < 0;
                if (ss * wanted >= 0) {
                    out.push_back(s);
                    if (!(es * wanted >= 0 || crossing)) {
                        out.back().edgeA = out.back().edgeB = kNoSolidPoint;
                    }
                }
                if (crossing) {
                    Corner c = cut(s, e);
                    if (es * wanted > 0) {
                        c.edgeA = s.edgeA;
                        c.edgeB = s.edgeB;
                    }
                    out.push_back(c);
                }
            }
        }
    }

  private:
    template <typename Make>
    SolidPoint Find(const CutKey& key, Make make) {
        const auto found = made_.find(key);
        if (found != made_.end()) return found->second;
        SolidExtra extra;
        extra.kind = SolidExtra::Kind::Cut;
        make(extra);
        layout_.extras.push_back(extra);
        const SolidPoint id =
            layout_.meshPoints + static_cast<SolidPoint>(layout_.extras.size() - 1);
        made_.emplace(key, id);
        return id;
    }

    void Fill(Corner& cut) const {
        const SolidExtra& extra = layout_.Extra(cut.id);
        cut.gx = extra.gridX;
        cut.gy = extra.gridY;
        cut.h = extra.heightMetres;
    }

    const PreparedMesh& mesh_;
    SolidLayout& layout_;
    std::unordered_map<CutKey, SolidPoint, CutKeyHash> made_;
};

uint64_t EdgeKey(SolidPoint a, SolidPoint b) {
    return static_cast<uint64_t>(a) << 32 | b;
}

// A tile closed from its own triangles: its outline edges (each with the wedge's point up the
// wall where the outline passes a point more than once), the mirrored bottom, the parts, the
// footprint and the extremes.
void CloseTile(const PreparedMesh& mesh, SolidLayout& layout, SolidTile& tile) {
    const std::vector<SolidPoint>& top = tile.top;
    const std::size_t triangles = top.size() / 3;
    tile.topTriangles = static_cast<int64_t>(triangles);
    if (triangles == 0) return;
    const uint32_t cols = static_cast<uint32_t>(mesh.outCols);
    const auto grid = [&](SolidPoint p) -> std::pair<double, double> {
        if (p < layout.meshPoints) {
            const uint32_t at = mesh.points[p];
            return {static_cast<double>(mesh.GridCol(static_cast<int32_t>(at % cols))),
                    static_cast<double>(mesh.GridRow(static_cast<int32_t>(at / cols)))};
        }
        const SolidExtra& extra = layout.Extra(p);
        return {extra.gridX, extra.gridY};
    };
    const auto height = [&](SolidPoint p) {
        return p < layout.meshPoints ? SolidHeightMetres(mesh.vertices[p])
                                     : layout.Extra(p).heightMetres;
    };

    // Every directed edge with its triangle, sorted: an edge whose reverse is missing is the
    // outline's.
    std::vector<std::pair<uint64_t, uint32_t>> edges;
    edges.reserve(3 * triangles);
    for (uint32_t t = 0; t < triangles; ++t) {
        for (int k = 0; k < 3; ++k) {
            edges.emplace_back(EdgeKey(top[3 * t + k], top[3 * t + (k + 1) % 3]), t);
        }
    }
    std::sort(edges.begin(), edges.end());
    const auto triangleOf = [&edges](SolidPoint a, SolidPoint b) -> int64_t {
        const uint64_t key = EdgeKey(a, b);
        const auto at =
            std::lower_bound(edges.begin(), edges.end(), std::make_pair(key, uint32_t{0}));
        return at != edges.end() && at->first == key ? static_cast<int64_t>(at->second) : -1;
    };

    Joins joins(triangles);
    std::vector<std::pair<SolidPoint, SolidPoint>> outline;
    std::unordered_map<SolidPoint, int> leaving;
    for (const auto& [key, t] : edges) {
        const SolidPoint a = static_cast<SolidPoint>(key >> 32), b = static_cast<SolidPoint>(key);
        const int64_t other = triangleOf(b, a);
        if (other >= 0) {
            joins.Join(t, static_cast<uint32_t>(other));
        } else {
            outline.emplace_back(a, b);
            ++leaving[a];
        }
    }
    for (uint32_t t = 0; t < triangles; ++t) tile.parts += joins.Root(t) == t ? 1 : 0;

    // Where the outline passes a point more than once, walk each wedge of triangles around it
    // counter-clockwise, from the edge it leaves by to the edge it comes in by; the passes after
    // the first take a point up the wall of their own.
    std::unordered_map<uint64_t, SolidPoint> splitOut, splitIn;  // by outline edge
    for (const auto& [centre, count] : leaving) {
        if (count < 2) continue;
        int pass = 0;
        for (const auto& [a, b] : outline) {
            if (a != centre) continue;
            // The triangle (centre, x, y) of the edge centre -> x; the next one around shares
            // centre -> y, until none does and y -> centre is the edge the wedge comes in by.
            SolidPoint x = b;
            SolidPoint y = 0;
            for (;;) {
                const int64_t t = triangleOf(centre, x);
                for (int k = 0; k < 3; ++k) {
                    if (top[3 * t + k] == centre) y = top[3 * t + (k + 2) % 3];
                }
                if (triangleOf(centre, y) < 0) break;
                x = y;
            }
            if (pass > 0) {
                SolidExtra wall;
                wall.kind = SolidExtra::Kind::Wall;
                wall.under = centre;
                wall.fraction = static_cast<double>(pass) / count;
                layout.extras.push_back(wall);
                const SolidPoint split =
                    layout.meshPoints + static_cast<SolidPoint>(layout.extras.size() - 1);
                splitOut[EdgeKey(centre, b)] = split;
                splitIn[EdgeKey(y, centre)] = split;
            }
            ++pass;
        }
    }
    tile.walls.reserve(outline.size());
    for (const auto& [a, b] : outline) {
        SolidWall wall{a, b};
        const auto out = splitOut.find(EdgeKey(a, b));
        if (out != splitOut.end()) wall.splitA = out->second;
        const auto in = splitIn.find(EdgeKey(a, b));
        if (in != splitIn.end()) wall.splitB = in->second;
        tile.walls.push_back(wall);
    }

    // The bottom mirrors the surface; the footprint is the surface's, seen from above.
    tile.bottom.reserve(top.size());
    double area = 0;
    bool any = false;
    for (std::size_t t = 0; t < triangles; ++t) {
        const SolidPoint a = top[3 * t], b = top[3 * t + 1], c = top[3 * t + 2];
        tile.bottom.insert(tile.bottom.end(), {a | kBasePoint, c | kBasePoint, b | kBasePoint});
        const auto [ax, ay] = grid(a);
        const auto [bx, by] = grid(b);
        const auto [cx, cy] = grid(c);
        area += 0.5 * std::fabs((bx - ax) * (cy - ay) - (by - ay) * (cx - ax));
        for (const SolidPoint p : {a, b, c}) {
            const auto [gx, gy] = grid(p);
            const double h = height(p);
            if (!any) {
                tile.westGrid = tile.eastGrid = gx;
                tile.northGrid = tile.southGrid = gy;
                tile.lowestMetres = tile.highestMetres = h;
                any = true;
            }
            tile.westGrid = std::min(tile.westGrid, gx);
            tile.eastGrid = std::max(tile.eastGrid, gx);
            tile.northGrid = std::min(tile.northGrid, gy);
            tile.southGrid = std::max(tile.southGrid, gy);
            tile.lowestMetres = std::min(tile.lowestMetres, h);
            tile.highestMetres = std::max(tile.highestMetres, h);
        }
    }
    tile.footprintSquareMetres = area * mesh.cellSizeX * mesh.cellSizeY;
}

}  // namespace

void LayOutListedTiles(const PreparedMesh& mesh, SolidLayout& layout) {
    const int32_t tileCols = layout.tiling.cols, tileRows = layout.tiling.rows;
    Cutter cutter(mesh, layout);
    const std::vector<uint32_t>& list = mesh.triangles;
    Piece piece, lower, higher, rest;
    std::vector<Piece> columnPieces;
    const auto keep = [&](const Piece& part, int32_t col, int32_t row) {
        SolidTile& tile = layout.tiles[static_cast<std::size_t>(row) * tileCols + col];
        for (std::size_t k = 1; k + 1 < part.size(); ++k) {
            tile.top.insert(tile.top.end(), {part[0].id, part[k].id, part[k + 1].id});
        }
    };
    for (std::size_t k = 0; k + 2 < list.size(); k += 3) {
        const Triangle t{list[k], list[k + 1], list[k + 2]};
        if (!SolidKeeps(mesh, layout.shaped, t)) continue;
        piece.clear();
        for (int j = 0; j < 3; ++j) {
            Corner corner = cutter.MeshCorner(list[k + j]);
            const SolidPoint next = list[k + (j + 1) % 3];
            corner.edgeA = std::min(list[k + j], next);
            corner.edgeB = std::max(list[k + j], next);
            piece.push_back(corner);
        }
        // Across the column lines, west to east.
        columnPieces.clear();
        std::vector<int32_t> pieceCols;
        rest = piece;
        for (int32_t col = 0; col < tileCols; ++col) {
            const int64_t line = layout.tiles[static_cast<std::size_t>(col)].lastCol;
            if (col + 1 == tileCols) {
                columnPieces.push_back(rest);
                pieceCols.push_back(col);
                break;
            }
            cutter.Split(
                rest, [line](const Corner& c) { return Cutter::ColumnSide(c, line); },
                [&](const Corner& p, const Corner&) { return cutter.ColumnCut(p, line); }, lower,
                higher);
            if (!lower.empty()) {
                columnPieces.push_back(lower);
                pieceCols.push_back(col);
            }
            if (higher.empty()) break;
            rest = higher;
        }
        // Then each across the row lines, north to south.
        for (std::size_t p = 0; p < columnPieces.size(); ++p) {
            rest = columnPieces[p];
            for (int32_t row = 0; row < tileRows; ++row) {
                const int64_t line = layout.tiles[static_cast<std::size_t>(row) * tileCols].lastRow;
                if (row + 1 == tileRows) {
                    keep(rest, pieceCols[p], row);
                    break;
                }
                cutter.Split(
                    rest, [line](const Corner& c) { return Cutter::RowSide(c, line); },
                    [&](const Corner& a, const Corner& b) { return cutter.RowCut(a, b, line); },
                    lower, higher);
                if (!lower.empty()) keep(lower, pieceCols[p], row);
                if (higher.empty()) break;
                rest = higher;
            }
        }
    }
    for (SolidTile& tile : layout.tiles) {
        tile.topKind = SolidTop::OwnList;
        CloseTile(mesh, layout, tile);
    }
}
