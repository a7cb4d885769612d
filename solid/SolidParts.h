#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PreparedMesh.h"
#include "Solid.h"

// The two ways LayOutSolid lays out a solid other than the rectangle, each in a file of its own,
// and what both use to tell its parts.

// Sets of triangles joined by edges, one root each.
class Joins {
  public:
    explicit Joins(std::size_t count) : parent_(count) {
        for (std::size_t k = 0; k < count; ++k) parent_[k] = static_cast<uint32_t>(k);
    }
    uint32_t Root(uint32_t k) {
        while (parent_[k] != k) {
            parent_[k] = parent_[parent_[k]];
            k = parent_[k];
        }
        return k;
    }
    void Join(uint32_t a, uint32_t b) {
        a = Root(a);
        b = Root(b);
        if (a != b) parent_[std::max(a, b)] = std::min(a, b);
    }

  private:
    std::vector<uint32_t> parent_;
};

// Lays out tile (its lines set) of a uniform mesh: the cells it keeps, the walls under its
// outline, the bottom in strips, its parts, footprint and extremes. The points it adds (up the
// walls where the outline meets itself) go to layout.extras.
void LayOutGridTile(const PreparedMesh& mesh, SolidLayout& layout, SolidTile& tile);

// Lays out every tile of layout (their lines set) of a listed mesh: the triangles it keeps, cut
// along the tiles' lines, then each tile's walls, mirrored bottom, parts and extremes.
void LayOutListedTiles(const PreparedMesh& mesh, SolidLayout& layout);
