// The solids a printer is given: each tile closed (every edge of two facets running opposite
// ways, none flat, all facing out), its parts the islands of what it keeps, its bottom on the
// base plane under exactly that, its cuts meeting the neighbours' point for point. The facets
// are checked as a file holds them, by their corners in millimetres; real slicers read the
// files in ReadersTest.
#include "Solid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "PrepareSimplifiedMesh.h"
#include "SolidFrame.h"
#include "VrmlTestGrid.h"

namespace {

using Corner = std::array<float, 3>;
using Facet = std::array<Corner, 3>;

constexpr double kSeaKm = -0.001;

std::vector<Facet> FacetsOf(const PreparedMesh& mesh, const SolidLayout& layout,
                            const SolidFrame& frame, const SolidTile& tile) {
    std::vector<Facet> facets;
    const SolidPlacer place(mesh, layout, frame, tile);
    ForEachSolidFacet(
        mesh, layout, tile, [] { return false; },
        [&](SolidPoint a, SolidPoint b, SolidPoint c) {
            facets.push_back({place(a), place(b), place(c)});
        });
    return facets;
}

std::array<double, 3> Cross(const Facet& f) {
    const double ux = double(f[1][0]) - f[0][0], uy = double(f[1][1]) - f[0][1],
                 uz = double(f[1][2]) - f[0][2];
    const double vx = double(f[2][0]) - f[0][0], vy = double(f[2][1]) - f[0][1],
                 vz = double(f[2][2]) - f[0][2];
    return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

// What a slicer checks of a solid, and what it is.
struct Shape {
    bool closed = true;  // every directed edge once, its reverse once
    int64_t flat = 0;    // facets without area
    int64_t parts = 0;   // sets of facets joined by edges
    double volume = 0;   // positive when the facets face out
    double bottomArea = 0;
    float lowZ = 0, highZ = 0;
    float west = 0, east = 0, south = 0, north = 0;
};

Shape Check(const std::vector<Facet>& facets) {
    Shape shape;
    std::map<std::pair<Corner, Corner>, int> directed;
    for (const Facet& f : facets) {
        for (int k = 0; k < 3; ++k) ++directed[{f[k], f[(k + 1) % 3]}];
    }
    for (const auto& [edge, count] : directed) {
        const auto reverse = directed.find({edge.second, edge.first});
        if (count != 1 || reverse == directed.end() || reverse->second != 1) shape.closed = false;
    }
    // Parts: facets joined through shared edges.
    std::vector<std::size_t> parent(facets.size());
    for (std::size_t k = 0; k < parent.size(); ++k) parent[k] = k;
    const std::function<std::size_t(std::size_t)> root = [&](std::size_t k) {
        return parent[k] == k ? k : parent[k] = root(parent[k]);
    };
    std::map<std::pair<Corner, Corner>, std::size_t> owner;
    for (std::size_t k = 0; k < facets.size(); ++k) {
        for (int e = 0; e < 3; ++e) {
            const Corner a = facets[k][e], b = facets[k][(e + 1) % 3];
            const auto found = owner.find({b, a});
            if (found != owner.end()) parent[root(k)] = root(found->second);
            owner[{a, b}] = k;
        }
    }
    bool first = true;
    for (std::size_t k = 0; k < facets.size(); ++k) {
        const Facet& f = facets[k];
        shape.parts += root(k) == k ? 1 : 0;
        const std::array<double, 3> n = Cross(f);
        if (n[0] == 0 && n[1] == 0 && n[2] == 0) ++shape.flat;
        shape.volume +=
            (double(f[0][0]) * (double(f[1][1]) * f[2][2] - double(f[1][2]) * f[2][1]) -
             double(f[0][1]) * (double(f[1][0]) * f[2][2] - double(f[1][2]) * f[2][0]) +
             double(f[0][2]) * (double(f[1][0]) * f[2][1] - double(f[1][1]) * f[2][0])) /
            6.0;
        if (f[0][2] == 0 && f[1][2] == 0 && f[2][2] == 0) shape.bottomArea += -n[2] / 2;
        for (const Corner& c : f) {
            if (first) {
                shape.lowZ = shape.highZ = c[2];
                shape.west = shape.east = c[0];
                shape.south = shape.north = c[1];
                first = false;
            }
            shape.lowZ = std::min(shape.lowZ, c[2]);
            shape.highZ = std::max(shape.highZ, c[2]);
            shape.west = std::min(shape.west, c[0]);
            shape.east = std::max(shape.east, c[0]);
            shape.south = std::min(shape.south, c[1]);
            shape.north = std::max(shape.north, c[1]);
        }
    }
    return shape;
}

// The parts of land a uniform shaped solid should have, found apart from the layout: the grid's
// triangles whose three corners are land, joined where two share an edge.
int64_t LandIslands(const PreparedMesh& mesh) {
    const int64_t cols = mesh.outCols, rows = mesh.outRows;
    std::vector<int64_t> parent(static_cast<std::size_t>(2 * cols * rows), -1);
    const std::function<int64_t(int64_t)> root = [&](int64_t k) {
        return parent[k] == k ? k : parent[k] = root(parent[k]);
    };
    std::map<std::pair<int64_t, int64_t>, int64_t> edges;
    for (int64_t r = 1; r < rows; ++r) {
        for (int64_t c = 1; c < cols; ++c) {
            for (bool second : {false, true}) {
                const Triangle t = CellTriangle(cols, r, c, second);
                if (!IsLand(mesh.vertices[t.a]) || !IsLand(mesh.vertices[t.b]) ||
                    !IsLand(mesh.vertices[t.c])) {
                    continue;
                }
                const int64_t k = 2 * (r * cols + c) + second;
                parent[k] = k;
                for (const auto& [a, b] :
                     {std::pair{t.a, t.b}, std::pair{t.b, t.c}, std::pair{t.c, t.a}}) {
                    const auto key = std::minmax(a, b);
                    const auto found = edges.find(key);
                    if (found != edges.end()) parent[root(k)] = root(found->second);
                    edges[key] = k;
                }
            }
        }
    }
    int64_t islands = 0;
    for (std::size_t k = 0; k < parent.size(); ++k) islands += parent[k] == int64_t(k);
    return islands;
}

struct Laid {
    SolidLayout layout;
    SolidFrame frame;
};

Laid Lay(const PreparedMesh& mesh, bool shaped, const PrintOptions& print = {}) {
    Result<SolidLayout> layout = LayOutSolid(mesh, shaped, {print.tileCols, print.tileRows});
    EXPECT_TRUE(layout) << layout.Failure().text;
    if (!layout) return {};
    Result<SolidFrame> frame = MakeSolidFrame(mesh, layout.Value(), print);
    EXPECT_TRUE(frame) << frame.Failure().text;
    return {std::move(layout.Value()), frame ? frame.Value() : SolidFrame{}};
}

// Land where mask says so, sea elsewhere; land rises gently so that no facet is flat by chance.
TerrainGrid Masked(int cols, int rows, const std::function<bool(int, int)>& land) {
    return RegularGrid(cols, rows, [&](int i, int j) {
        return land(i, j) ? 0.002 + 0.0001 * ((i * 7 + j * 3) % 11) : kSeaKm;
    });
}

// The simplified mesh of grid at the bound, the sea left out or kept.
PreparedMesh Simplified(const TerrainGrid& grid, double bound, bool writeSea) {
    OutputOptions options;
    options.outCols = grid.cols;
    options.outRows = grid.rows;
    options.maxErrorMetres = bound;
    options.writeSea = writeSea;
    Result<PreparedMesh> mesh = PrepareSimplifiedMesh(grid, options);
    EXPECT_TRUE(mesh);
    return mesh ? std::move(mesh.Value()) : PreparedMesh{};
}

}  // namespace

TEST(Solid, EveryShapeIsClosedFacingOutAndOnePartAnIsland) {
    // Two islands, an island round a lake (a hole through the solid), land touching at single
    // points, and random coasts dense with them: the outline meets itself there.
    std::mt19937 random(7);
    std::vector<char> noise(40 * 30);
    for (char& n : noise) n = static_cast<char>(random() % 100 < 62);
    const struct {
        const char* name;
        TerrainGrid grid;
        int64_t parts;  // -1: as LandIslands finds them
    } cases[] = {
        {"two islands",
         Masked(30, 20,
                [](int i, int j) {
                    return (i >= 3 && i <= 10 && j >= 4 && j <= 12) ||
                           (i >= 16 && i <= 26 && j >= 2 && j <= 17);
                }),
         2},
        {"a lake",
         Masked(25, 25,
                [](int i, int j) {
                    const int di = i - 12, dj = j - 12;
                    return di * di + dj * dj <= 100 && di * di + dj * dj > 9;
                }),
         1},
        // Column 5 holds land only on row 5: the two blocks meet at that point and at the
        // corner (5, 6) / (6, 5), where the outline passes twice.
        {"touching at points",
         Masked(12, 12,
                [](int i, int j) {
                    return (i < 5 && j < 6) || (i > 5 && j > 4) || (i == 5 && j == 5);
                }),
         -1},
        {"random coasts", Masked(40, 30, [&](int i, int j) { return noise[j * 40 + i] != 0; }), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PreparedMesh mesh = MeshOf(c.grid, c.grid.cols, c.grid.rows, false);
        const Laid laid = Lay(mesh, true);
        ASSERT_EQ(laid.layout.tiles.size(), 1u);
        const SolidTile& tile = laid.layout.tiles[0];
        const std::vector<Facet> facets = FacetsOf(mesh, laid.layout, laid.frame, tile);
        const Shape shape = Check(facets);
        EXPECT_TRUE(shape.closed);
        EXPECT_EQ(shape.flat, 0);
        EXPECT_GT(shape.volume, 0);
        EXPECT_EQ(static_cast<int64_t>(facets.size()), tile.Facets());
        const int64_t islands = c.parts >= 0 ? c.parts : LandIslands(mesh);
        EXPECT_EQ(shape.parts, islands);
        EXPECT_EQ(tile.parts, islands);
        EXPECT_EQ(shape.lowZ, 0.0f);
        // The bottom covers what the surface does: the footprint the figures give.
        EXPECT_NEAR(shape.bottomArea, SolidTileFootprint(laid.layout, laid.frame, tile),
                    1e-6 * shape.bottomArea);
        // The base lies under the lowest land, not under the sea's marker.
        float lowestTop = shape.highZ;
        for (const Facet& f : facets) {
            for (const Corner& k : f) {
                if (k[2] > 0) lowestTop = std::min(lowestTop, k[2]);
            }
        }
        EXPECT_GE(lowestTop, 0.0f);
    }
}

TEST(Solid, ALakeIsAHoleThroughTheSolid) {
    // Land between radii 3 and 10: the bottom leaves the lake's middle open, and the surface
    // never comes down to the sea marker there.
    const TerrainGrid grid = Masked(25, 25, [](int i, int j) {
        const int di = i - 12, dj = j - 12;
        return di * di + dj * dj <= 100 && di * di + dj * dj > 9;
    });
    const PreparedMesh mesh = MeshOf(grid, 25, 25, false);
    const Laid laid = Lay(mesh, true);
    const std::vector<Facet> facets = FacetsOf(mesh, laid.layout, laid.frame, laid.layout.tiles[0]);
    const float centreX = static_cast<float>(laid.frame.scale * 12 * 50.0), centreY = centreX;
    for (const Facet& f : facets) {
        // No facet covers the lake's centre seen from above.
        const std::array<double, 3> n = Cross(f);
        if (std::fabs(n[2]) < 1e-12) continue;  // a wall, edge-on from above
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            const Corner& a = f[k];
            const Corner& b = f[(k + 1) % 3];
            const double side = (double(b[0]) - a[0]) * (double(centreY) - a[1]) -
                                (double(b[1]) - a[1]) * (double(centreX) - a[0]);
            if ((n[2] > 0 && side < 0) || (n[2] < 0 && side > 0)) inside = false;
        }
        EXPECT_FALSE(inside) << "a facet covers the lake";
    }
    // The lake's ring of walls: the outline has two loops, and the solid one part.
    EXPECT_EQ(laid.layout.tiles[0].parts, 1);
}

TEST(Solid, TilesMeetPointForPointOnTheSameBase) {
    const TerrainGrid rough =
        RegularGrid(41, 31, [](int i, int j) { return 0.01 + 0.002 * ((i * 13 + j * 7) % 17); });
    const TerrainGrid coast = Masked(41, 31, [](int i, int j) { return i + j > 18 && i < 36; });
    const struct {
        const char* name;
        PreparedMesh mesh;
        bool shaped;
        int32_t cols, rows;
    } cases[] = {
        {"rectangle in 3 x 2", MeshOf(rough, 41, 31), false, 3, 2},
        {"coast in 4 x 3", MeshOf(coast, 41, 31, false), true, 4, 3},
        {"sampled coast in 2 x 2", MeshOf(coast, 23, 17, false), true, 2, 2},
        {"simplified rectangle in 3 x 3", Simplified(rough, 1.0, true), false, 3, 3},
        {"simplified coast in 3 x 2", Simplified(coast, 0.5, false), true, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrintOptions print;
        print.tileCols = c.cols;
        print.tileRows = c.rows;
        const Laid tiled = Lay(c.mesh, c.shaped, print);
        const Laid whole = Lay(c.mesh, c.shaped);
        ASSERT_EQ(tiled.layout.tiles.size(), static_cast<std::size_t>(c.cols * c.rows));
        EXPECT_EQ(tiled.frame.scale, whole.frame.scale);
        EXPECT_EQ(tiled.layout.lowestMetres, whole.layout.lowestMetres);
        std::vector<Shape> shapes;
        std::vector<std::vector<Facet>> tileFacets;
        double footprint = 0;
        for (const SolidTile& tile : tiled.layout.tiles) {
            SCOPED_TRACE("tile " + std::to_string(tile.col) + "-" + std::to_string(tile.row));
            tileFacets.push_back(FacetsOf(c.mesh, tiled.layout, tiled.frame, tile));
            const Shape shape = Check(tileFacets.back());
            ASSERT_FALSE(tile.AtSea());
            EXPECT_TRUE(shape.closed);
            EXPECT_EQ(shape.flat, 0);
            EXPECT_GT(shape.volume, 0);
            EXPECT_EQ(shape.lowZ, 0.0f);  // every tile on the same base plane
            EXPECT_EQ(shape.parts, tile.parts);
            // The figures' box is the file's.
            const SolidBox box = MeasureSolidTile(c.mesh, tiled.layout, tiled.frame, tile);
            EXPECT_EQ(box.west, shape.west);
            EXPECT_EQ(box.east, shape.east);
            EXPECT_EQ(box.south, shape.south);
            EXPECT_EQ(box.north, shape.north);
            EXPECT_EQ(box.top, shape.highZ);
            footprint += shape.bottomArea;
            shapes.push_back(shape);
        }
        // Together the tiles cover what the whole solid covers.
        const Shape one = Check(FacetsOf(c.mesh, whole.layout, whole.frame, whole.layout.tiles[0]));
        EXPECT_NEAR(footprint, one.bottomArea, 1e-4 * one.bottomArea);
        if (!c.shaped) {
            // The rectangle's tiles share its box between them, edge to edge.
            for (const SolidTile& tile : tiled.layout.tiles) {
                const Shape& s = shapes[static_cast<std::size_t>(tile.row * c.cols + tile.col)];
                const std::size_t k = static_cast<std::size_t>(tile.row * c.cols + tile.col);
                EXPECT_EQ(s.west, tile.col == 0 ? one.west : shapes[k - 1].east);
                EXPECT_EQ(s.north, tile.row == 0 ? one.north : shapes[k - c.cols].south);
                if (tile.col + 1 == c.cols) {
                    EXPECT_EQ(s.east, one.east);
                }
                if (tile.row + 1 == c.rows) {
                    EXPECT_EQ(s.south, one.south);
                }
            }
        }
        // Neighbours' cut faces hold the same corners: those of the facets in the plane of the
        // cut between them, but for walls of the whole solid that lie there (a coast along the
        // line). Each side splits its faces into facets its own way.
        const std::vector<Facet> oneFacets =
            FacetsOf(c.mesh, whole.layout, whole.frame, whole.layout.tiles[0]);
        const auto inPlane = [](const std::vector<Facet>& facets, int axis, float at) {
            std::set<std::array<Corner, 3>> found;
            for (Facet f : facets) {
                if (f[0][axis] != at || f[1][axis] != at || f[2][axis] != at) continue;
                std::sort(f.begin(), f.end());
                found.insert(f);
            }
            return found;
        };
        const auto cutFaces = [&](std::size_t t, int axis, float at) {
            const auto own = inPlane(tileFacets[t], axis, at);
            const auto walls = inPlane(oneFacets, axis, at);
            std::set<std::array<Corner, 3>> cut;
            std::set_difference(own.begin(), own.end(), walls.begin(), walls.end(),
                                std::inserter(cut, cut.end()));
            std::set<Corner> corners;
            for (const auto& f : cut) corners.insert(f.begin(), f.end());
            return corners;
        };
        for (const SolidTile& tile : tiled.layout.tiles) {
            const std::size_t k = static_cast<std::size_t>(tile.row * c.cols + tile.col);
            // The line of the cut, as written (no clearance): x and y of its grid line.
            const PreparedMesh& m = c.mesh;
            if (tile.col + 1 < c.cols) {
                const float line =
                    static_cast<float>(m.GridCol(tile.lastCol) * m.cellSizeX * tiled.frame.scale);
                EXPECT_EQ(cutFaces(k, 0, line), cutFaces(k + 1, 0, line)) << "east cut";
                if (!c.shaped) {
                    EXPECT_FALSE(cutFaces(k, 0, line).empty());
                }
            }
            if (tile.row + 1 < c.rows) {
                const float line =
                    static_cast<float>((tiled.frame.southRow - m.GridRow(tile.lastRow)) *
                                       m.cellSizeY * tiled.frame.scale);
                EXPECT_EQ(cutFaces(k, 1, line), cutFaces(k + c.cols, 1, line)) << "south cut";
            }
        }
    }
}

TEST(Solid, ClearanceAndTileSizeSetTheTilesMeasures) {
    const TerrainGrid rough =
        RegularGrid(41, 31, [](int i, int j) { return 0.01 + 0.002 * ((i * 13 + j * 7) % 17); });
    const PreparedMesh mesh = MeshOf(rough, 41, 31);
    PrintOptions print;
    print.tileCols = 2;
    print.tileRows = 1;
    const Laid touching = Lay(mesh, false, print);
    print.tileGap = 0.8;
    const Laid apart = Lay(mesh, false, print);
    const SolidBox west = MeasureSolidTile(mesh, apart.layout, apart.frame, apart.layout.tiles[0]);
    const SolidBox east = MeasureSolidTile(mesh, apart.layout, apart.frame, apart.layout.tiles[1]);
    const SolidBox whole = MeasureSolid(mesh, touching.layout, touching.frame);
    // Each tile ends half the gap short of the cut; the outer sides stay where they were.
    EXPECT_NEAR(double(east.west) - west.east, 0.8, 1e-4);
    EXPECT_EQ(west.west, whole.west);
    EXPECT_EQ(east.east, whole.east);
    EXPECT_TRUE(Check(FacetsOf(mesh, apart.layout, apart.frame, apart.layout.tiles[0])).closed);

    // --tile-size: the longer side of a tile's share (2000 m wide in two shares of 1000 m,
    // 1500 m deep) is 60 mm.
    PrintOptions sized;
    sized.tileCols = 2;
    sized.tileRows = 1;
    sized.tileSize = 60;
    const Laid bySize = Lay(mesh, false, sized);
    EXPECT_NEAR(MeasureSolid(mesh, bySize.layout, bySize.frame).Width(), 80.0, 1e-3);
    EXPECT_NEAR(MeasureSolid(mesh, bySize.layout, bySize.frame).Depth(), 60.0, 1e-3);
}

TEST(Solid, RefusesWhatCannotBeMade) {
    const TerrainGrid sea = RegularGrid(12, 10, [](int, int) { return kSeaKm; });
    const TerrainGrid land = RegularGrid(12, 10, [](int, int) { return 0.1; });
    const PreparedMesh seaMesh = MeshOf(sea, 12, 10, false);
    const PreparedMesh landMesh = MeshOf(land, 12, 10);
    const struct {
        const char* name;
        const PreparedMesh* mesh;
        bool shaped;
        SolidTiling tiling;
        FaultKind kind;
        const char* text;
    } cases[] = {
        {"nothing but sea left out",
         &seaMesh,
         true,
         {1, 1},
         FaultKind::NoLand,
         "cannot make a solid: every point is sea or without data, and the sea is left out"},
        {"more tiles than cells",
         &landMesh,
         false,
         {12, 1},
         FaultKind::BadTiles,
         "cannot make 12 x 1 tiles of 11 x 9 cells"},
        {"no rows of tiles",
         &landMesh,
         false,
         {1, 0},
         FaultKind::BadTiles,
         "cannot make 1 x 0 tiles of 11 x 9 cells"},
        {"no extent",
         nullptr,
         false,
         {1, 1},
         FaultKind::NoExtent,
         "cannot make a solid: the grid has no horizontal extent (equal corner latitudes, or "
         "fewer than two rows or columns)"},
    };
    const PreparedMesh empty;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<SolidLayout> layout =
            LayOutSolid(c.mesh ? *c.mesh : empty, c.shaped, c.tiling);
        ASSERT_FALSE(layout);
        EXPECT_EQ(layout.Failure().kind, c.kind);
        EXPECT_EQ(layout.Failure().text, c.text);
    }
    // A clearance as wide as a tile.
    PrintOptions print;
    print.tileCols = 11;
    print.printSize = 10;
    print.tileGap = 2;
    const Result<SolidLayout> layout = LayOutSolid(landMesh, false, {11, 1});
    ASSERT_TRUE(layout);
    const Result<SolidFrame> frame = MakeSolidFrame(landMesh, layout.Value(), print);
    ASSERT_FALSE(frame);
    EXPECT_EQ(frame.Failure().kind, FaultKind::BadTiles);
    EXPECT_EQ(frame.Failure().text, "cannot make the tiles: the tile gap is as wide as a tile");

    // A tile wholly at sea is laid out empty, and the others are made.
    const TerrainGrid half = Masked(20, 10, [](int i, int) { return i < 8; });
    const Laid laid = Lay(MeshOf(half, 20, 10, false), true, [] {
        PrintOptions p;
        p.tileCols = 2;
        return p;
    }());
    EXPECT_FALSE(laid.layout.tiles[0].AtSea());
    EXPECT_TRUE(laid.layout.tiles[1].AtSea());
    EXPECT_EQ(laid.layout.tiles[1].Facets(), 0);
    EXPECT_EQ(laid.layout.WrittenTiles(), 1);
}
