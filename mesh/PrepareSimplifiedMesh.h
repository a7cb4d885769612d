#pragma once

#include "Fault.h"
#include "OutputOptions.h"
#include "PreparedMesh.h"
#include "Progress.h"
#include "Simplify.h"
#include "TerrainGrid.h"

// The simplified mesh of the glb and STL: instead of every cell of the output grid, a few of
// its points in triangles that stay within a vertical bound of every point.

// Prepares the listed mesh (PreparedMesh::listed) of options: the output grid's points (every
// grid point when the output size is the grid's, else the points PrepareMesh samples) are
// triangulated by SimplifyHeightField to options.maxErrorMetres (times the factor) or to
// options.maxTriangles, whichever comes first; without writeSea, triangles whose three corners
// are all at sea are left out (and no land point lies under one that is left out); with or
// without the sea, the coast stays within a cell of the points' coast (see Simplify.h). Every side
// of the output grid stays a straight chain of triangle edges between kept points, so a solid
// closes on it.
//
// Each kept point is the record GridPoint gives, except for its normal: the unit normal of the
// simplified surface there (unexaggerated, the sum of its triangles' area-weighted normals),
// so that shading follows the triangles that are drawn; a point of no triangle faces up. The
// kept points without data are marked (PreparedMesh::noData) as PrepareMesh marks its own. The
// tint is the whole grid's when hypsometric is set. When the sea rule leaves no triangle, the
// mesh keeps the four corners and no triangle. With a sampled output grid the simplification
// takes its points as evenly spaced (their mean spacing), so the bound holds exactly only when
// the output size is the grid's or divides it evenly. The surface is the same for every factor
// but 0 (WithHeightFactor makes it for another).
//
// An output size below 2 in either direction, or a grid without heights, gives an empty mesh.
// With progress, it reports (the simplification within, see SimplifyOptions::progress) and
// stops when asked (Cancelled). Fails with the simplifier's NotEnoughMemory; throws std::bad_alloc
// when the mesh's own memory cannot be had.
Result<PreparedMesh> PrepareSimplifiedMesh(const TerrainGrid& grid, const OutputOptions& options,
                                           Progress* progress = nullptr);

// The triangle budget a simplified mesh of options is made to: options.maxTriangles, or
// kDefaultMaxTriangles when none is asked for, so that every simplification has a ceiling.
int64_t TriangleBudget(const OutputOptions& options);

// What PrepareSimplifiedMesh of options (their output size) costs at most for a grid of
// gridCols x gridRows points, known before it starts: the most triangles, and the most bytes
// held at once beside the grid (the simplification's, the sampled heights it starts from when
// the output size is not the grid's, the mesh it makes).
SimplifyCost SimplifiedMeshCost(const OutputOptions& options, int32_t gridCols, int32_t gridRows);

// mesh for the height factor exaggeration, its arrays shared: the factor, and a listed mesh's
// error in metres of the model, as PrepareSimplifiedMesh would give them for that factor.
// Both factors must be 0, or both not 0 (a surface simplified at factor 0 is another).
PreparedMesh WithHeightFactor(const PreparedMesh& mesh, double exaggeration);
