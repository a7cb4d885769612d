#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Simplify.h"
#include "TerrainGrid.h"

// The 2250 x 1500 DEM5A mosaic of a whole 2nd mesh, made from one tile repeated 10 x 10 (or
// repeat x repeat): the
// DEM5A tile at tilePath (225 x 150, e.g. FG-GML-5238-74-00-DEM5A-20161001.xml), or, with an
// empty path, the committed head of that tile with its three rows repeated to fill all 150.
// Cells 5.04 x 6.17 m as at 35.3 degrees north; sea and no data hold the sea marker.
struct DemMosaic {
    std::vector<float> heightsKm;
    int32_t cols = 0, rows = 0;
    double cellSizeX = 0.0, cellSizeY = 0.0;

    HeightField View() const { return {heightsKm.data(), cols, rows, cellSizeX, cellSizeY}; }
};

// The mosaic; exits with a message when the tile cannot be read.
DemMosaic MakeDemMosaic(const std::string& tilePath, int32_t repeat = 10);

// The mosaic's tile from the environment: TARNQUIL_BENCH_TILE, or empty for the committed head.
std::string BenchTilePath();

// The mosaic of BenchTilePath() as a loaded grid, made once: 2nd mesh 523874, 35.25..35.333 N,
// 138.5..138.625 E; shared as the service takes a grid.
const TerrainGrid& BenchMosaicGrid();
const std::shared_ptr<const TerrainGrid>& BenchMosaicShared();

// The same simplification by meshoptimizer: the full grid as 2 triangles a cell,
// meshopt_simplify with the border locked and a target error of boundMetres over the mesh's
// extent, then the vertical error measured at every grid point and the target tightened in
// proportion until it is within boundMetres (at most eight rounds, each reported on stderr). rounds
// gets how many meshopt_simplify calls that took, reportedError its last relative error times the
// extent.
SimplifiedMesh MeshoptSimplify(const HeightField& field, double boundMetres, int* rounds,
                               double* reportedError);
