#include "Solid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "MeshExtent.h"
#include "SolidParts.h"

namespace {

// Whether indices rise strictly: a repeated grid row or column would give flat facets.
bool StrictlyRising(const std::vector<int32_t>& indices) {
    for (std::size_t k = 1; k < indices.size(); ++k) {
        if (indices[k] <= indices[k - 1]) return false;
    }
    return true;
}

// Whether a listed mesh keeps its four corners, without which its outline is not the area's.
bool KeepsCorners(const PreparedMesh& mesh) {
    const uint32_t cols = static_cast<uint32_t>(mesh.outCols);
    const uint32_t last = static_cast<uint32_t>(mesh.outRows) * cols - 1;
    for (const uint32_t corner : {uint32_t{0}, cols - 1, last + 1 - cols, last}) {
        if (!std::binary_search(mesh.points.begin(), mesh.points.end(), corner)) return false;
    }
    return true;
}

// The rectangle of a uniform mesh as one tile: every cell, the walls around from the north-east
// corner (the north edge westward, the west edge southward, the south edge eastward, the east
// edge northward) and a fan from the base's centre, which lies inside, so that no base facet is
// flat whatever the outline's straight runs.
void GridRectangle(const PreparedMesh& mesh, SolidLayout& layout, SolidTile& tile) {
    const int32_t cols = mesh.outCols, rows = mesh.outRows;
    const auto at = [cols](int32_t r, int32_t c) {
        return static_cast<SolidPoint>(static_cast<int64_t>(r) * cols + c);
    };
    std::vector<SolidPoint> loop;
    loop.reserve(2 * static_cast<std::size_t>(cols - 1) + 2 * static_cast<std::size_t>(rows - 1));
    for (int32_t c = cols - 1; c > 0; --c) loop.push_back(at(0, c));
    for (int32_t r = 0; r < rows - 1; ++r) loop.push_back(at(r, 0));
    for (int32_t c = 0; c < cols - 1; ++c) loop.push_back(at(rows - 1, c));
    for (int32_t r = rows - 1; r > 0; --r) loop.push_back(at(r, cols - 1));
    tile.walls.reserve(loop.size());
    for (std::size_t k = 0; k < loop.size(); ++k) {
        tile.walls.push_back(SolidWall{loop[k], loop[(k + 1) % loop.size()]});
    }
    SolidExtra centre;
    centre.kind = SolidExtra::Kind::Centre;
    layout.extras.push_back(centre);
    const SolidPoint middle =
        (layout.meshPoints + static_cast<SolidPoint>(layout.extras.size() - 1));
    tile.bottom.reserve(3 * loop.size());
    for (std::size_t k = 0; k < loop.size(); ++k) {
        tile.bottom.insert(
            tile.bottom.end(),
            {middle | kBasePoint, loop[(k + 1) % loop.size()] | kBasePoint, loop[k] | kBasePoint});
    }
    tile.topTriangles = 2 * static_cast<int64_t>(cols - 1) * (rows - 1);
}

// The vertices of a listed mesh on its outline, counter-clockwise seen from above: the north
// edge westward, the west edge southward, the south edge eastward, the east edge northward,
// each corner once.
std::vector<SolidPoint> ListedOutline(const PreparedMesh& mesh) {
    const uint32_t cols = static_cast<uint32_t>(mesh.outCols);
    const uint32_t southStart = static_cast<uint32_t>(mesh.outRows - 1) * cols;
    std::vector<uint32_t> north, west, south, east;
    for (uint32_t v = 0; v < mesh.points.size(); ++v) {
        const uint32_t p = mesh.points[v];
        const uint32_t c = p % cols;
        if (p < cols) north.push_back(v);
        if (p >= southStart) south.push_back(v);
        if (c == 0) west.push_back(v);
        if (c == cols - 1) east.push_back(v);
    }
    // Points ascend by output index: north and south by column, west and east by row.
    std::vector<SolidPoint> loop;
    loop.reserve(north.size() + west.size() + south.size() + east.size());
    for (std::size_t k = north.size(); k-- > 1;) loop.push_back(north[k]);
    for (std::size_t k = 0; k + 1 < west.size(); ++k) loop.push_back(west[k]);
    for (std::size_t k = 0; k + 1 < south.size(); ++k) loop.push_back(south[k]);
    for (std::size_t k = east.size(); k-- > 1;) loop.push_back(east[k]);
    return loop;
}

// The flat bottom under the outline loop (counter-clockwise seen from above, the area's
// rectangle with points along its sides) in loop.size() - 2 facets, none of them flat: the
// loop is cut at its south-west and north-east corners into an eastern chain (south and east
// sides) and a western one (west and north sides), and the two are zipped together. A
// triangle could only be flat with two points of one side and a corner on that side's line,
// which the zip never makes: it leaves the south-west corner with the first triangle and
// reaches the north-east corner only with the last.
template <typename Put>
void ZipBottom(const std::vector<SolidPoint>& loop, std::size_t southWest, std::size_t northEast,
               Put put) {
    const std::size_t size = loop.size();
    std::vector<SolidPoint> east, west;  // both from the south-west to the north-east corner
    for (std::size_t k = southWest;; k = (k + 1) % size) {
        east.push_back(loop[k]);
        if (k == northEast) break;
    }
    for (std::size_t k = southWest;; k = (k + size - 1) % size) {
        west.push_back(loop[k]);
        if (k == northEast) break;
    }
    const std::size_t n = east.size() - 1, m = west.size() - 1;  // the corners' places
    put(east[0], east[1], west[1]);
    std::size_t i = 1, j = 1;
    while (i < n - 1 || j < m - 1) {
        // Advance the chain that lags, unless it would reach the north-east corner first.
        const bool eastMay = i < n - 1;
        const bool westMay = j < m - 1;
        const bool eastLags = i * m <= j * n;
        if (eastMay && (eastLags || !westMay)) {
            put(east[i], east[i + 1], west[j]);
            ++i;
        } else {
            put(east[i], west[j + 1], west[j]);
            ++j;
        }
    }
    put(east[i], east[n], west[j]);
}

// The rectangle of a listed mesh as one tile: its triangles, a wall under each edge of its
// outline and the zipped bottom.
void ListedRectangle(const PreparedMesh& mesh, SolidTile& tile) {
    const std::vector<SolidPoint> outline = ListedOutline(mesh);
    tile.walls.reserve(outline.size());
    for (std::size_t k = 0; k < outline.size(); ++k) {
        tile.walls.push_back(SolidWall{outline[k], outline[(k + 1) % outline.size()]});
    }
    // The loop starts at the north-east corner; the south-west one ends the west side.
    const uint32_t southWestPoint =
        static_cast<uint32_t>(mesh.outRows - 1) * static_cast<uint32_t>(mesh.outCols);
    std::size_t southWest = 0;
    while (mesh.points[outline[southWest]] != southWestPoint) ++southWest;
    tile.bottom.reserve(3 * outline.size());
    ZipBottom(outline, southWest, 0, [&tile](SolidPoint a, SolidPoint b, SolidPoint c) {
        // Seen from below, the base's facets turn the other way.
        tile.bottom.insert(tile.bottom.end(), {a | kBasePoint, c | kBasePoint, b | kBasePoint});
    });
    tile.topTriangles = static_cast<int64_t>(mesh.triangles.size() / 3);
}

// The grid rows and columns a tile's points reach, and the rectangle's footprint: for the
// rectangles, whose every point is kept.
void RectangleExtent(const PreparedMesh& mesh, SolidTile& tile) {
    tile.westGrid = mesh.GridCol(0);
    tile.eastGrid = mesh.GridCol(mesh.outCols - 1);
    tile.northGrid = mesh.GridRow(0);
    tile.southGrid = mesh.GridRow(mesh.outRows - 1);
    tile.footprintSquareMetres = (tile.eastGrid - tile.westGrid) * mesh.cellSizeX *
                                 (tile.southGrid - tile.northGrid) * mesh.cellSizeY;
    tile.parts = 1;
}

}  // namespace

int64_t SolidTile::Facets() const {
    int64_t facets = topTriangles + static_cast<int64_t>(bottom.size() / 3);
    for (const SolidWall& wall : walls) facets += wall.Facets();
    return facets;
}

int64_t SolidLayout::Parts() const {
    int64_t parts = 0;
    for (const SolidTile& tile : tiles) parts += tile.parts;
    return parts;
}

int64_t SolidLayout::WrittenTiles() const {
    int64_t written = 0;
    for (const SolidTile& tile : tiles) written += tile.AtSea() ? 0 : 1;
    return written;
}

int32_t TileLine(int32_t k, int32_t count, int32_t cells) {
    return static_cast<int32_t>(static_cast<int64_t>(k) * cells / count);
}

Fault SolidNoExtentFault() {
    return MakeFault(FaultKind::NoExtent,
                     "cannot make a solid: the grid has no horizontal extent (equal corner "
                     "latitudes, or fewer than two rows or columns)");
}

Result<SolidLayout> LayOutSolid(const PreparedMesh& mesh, bool shaped, SolidTiling tiling) {
    const int32_t cols = mesh.outCols, rows = mesh.outRows;
    const double cellX = mesh.cellSizeX, cellY = mesh.cellSizeY;
    if (!HasExtent(cols, rows, cellX, cellY) || !StrictlyRising(mesh.gridCols) ||
        !StrictlyRising(mesh.gridRows) || mesh.vertices.empty()) {
        return SolidNoExtentFault();
    }
    if (tiling.cols < 1 || tiling.rows < 1 || tiling.cols > cols - 1 || tiling.rows > rows - 1) {
        return MakeFault(FaultKind::BadTiles, "cannot make " + std::to_string(tiling.cols) + " x " +
                                                  std::to_string(tiling.rows) + " tiles of " +
                                                  std::to_string(cols - 1) + " x " +
                                                  std::to_string(rows - 1) + " cells");
    }
    SolidLayout layout;
    layout.shaped = shaped;
    layout.tiling = tiling;
    layout.meshPoints = static_cast<uint32_t>(mesh.vertices.size());
    const bool tiled = tiling.cols > 1 || tiling.rows > 1;
    // A listed rectangle's outline runs along the area's sides, from corner to corner.
    if (!shaped && mesh.listed && !KeepsCorners(mesh)) return SolidNoExtentFault();
    if (!shaped && !tiled) {
        // The rectangle: every point is the surface's.
        SolidTile tile;
        tile.lastCol = cols - 1;
        tile.lastRow = rows - 1;
        if (mesh.listed) {
            tile.topKind = SolidTop::MeshList;
            ListedRectangle(mesh, tile);
        } else {
            GridRectangle(mesh, layout, tile);
        }
        RectangleExtent(mesh, tile);
        // With every height finite, the lowest and highest are the vertices' range's: a float
        // times 1000 is exact in a double, so no pass over the vertices is needed.
        const VertexRange& range = mesh.vertices.Summary();
        if (range.finite) {
            layout.lowestMetres = static_cast<double>(range.lowY) * 1000.0;
            layout.highestMetres = static_cast<double>(range.highY) * 1000.0;
        } else {
            layout.lowestMetres = layout.highestMetres = SolidHeightMetres(mesh.vertices[0]);
            for (const GridVertex& v : mesh.vertices) {
                layout.lowestMetres = std::min(layout.lowestMetres, SolidHeightMetres(v));
                layout.highestMetres = std::max(layout.highestMetres, SolidHeightMetres(v));
            }
        }
        tile.highestMetres = layout.highestMetres;
        layout.tiles.push_back(std::move(tile));
        return layout;
    }
    layout.tiles.resize(static_cast<std::size_t>(tiling.cols) * tiling.rows);
    for (int32_t r = 0; r < tiling.rows; ++r) {
        for (int32_t c = 0; c < tiling.cols; ++c) {
            SolidTile& tile = layout.tiles[static_cast<std::size_t>(r) * tiling.cols + c];
            tile.col = c;
            tile.row = r;
            tile.firstCol = TileLine(c, tiling.cols, cols - 1);
            tile.lastCol = TileLine(c + 1, tiling.cols, cols - 1);
            tile.firstRow = TileLine(r, tiling.rows, rows - 1);
            tile.lastRow = TileLine(r + 1, tiling.rows, rows - 1);
        }
    }
    if (mesh.listed) {
        LayOutListedTiles(mesh, layout);
    } else {
        for (SolidTile& tile : layout.tiles) LayOutGridTile(mesh, layout, tile);
    }
    // The frame's heights: the extremes of every tile's kept points.
    bool any = false;
    for (const SolidTile& tile : layout.tiles) {
        if (tile.AtSea()) continue;
        layout.lowestMetres =
            any ? std::min(layout.lowestMetres, tile.lowestMetres) : tile.lowestMetres;
        layout.highestMetres =
            any ? std::max(layout.highestMetres, tile.highestMetres) : tile.highestMetres;
        any = true;
    }
    if (!any) {
        return MakeFault(FaultKind::NoLand,
                         "cannot make a solid: every point is sea or without data, and the sea is "
                         "left out");
    }
    return layout;
}
