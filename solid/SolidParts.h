#pragma once

#include "PreparedMesh.h"
#include "Solid.h"

// The two ways LayOutSolid lays out a solid other than the rectangle, each in a file of its own.

// Lays out tile (its lines set) of a uniform mesh: the cells it keeps, the walls under its
// outline, the bottom in strips, its parts, footprint and extremes. The points it adds (up the
// walls where the outline meets itself) go to layout.extras.
void LayOutGridTile(const PreparedMesh& mesh, SolidLayout& layout, SolidTile& tile);

// Lays out every tile of layout (their lines set) of a listed mesh: the triangles it keeps, cut
// along the tiles' lines, then each tile's walls, mirrored bottom, parts and extremes.
void LayOutListedTiles(const PreparedMesh& mesh, SolidLayout& layout);
