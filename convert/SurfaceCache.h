#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "GridArea.h"
#include "PreparedMesh.h"
#include "Solid.h"
#include "TerrainGrid.h"

// The surfaces that plans made, kept for the plans that follow, so that a change that only
// alters the look (the light, the height factor other than 0, the print size and base, the
// colours and the texture) prepares and simplifies nothing again. A surface is kept under what
// makes it: the grid, the area, the points it is made from (the output size, or every point of
// the area), whether it is simplified with which bound and budget, the sea rule, and whether
// the factor is 0 (the simplifier measures unexaggerated heights, so no other factor changes a
// surface). The height factor and the tint are set on a copy that shares the surface's arrays.
// The grids of the areas, and the facts of each that every plan needs (its height tint and
// land range), are kept too, and so are the solids laid out of a kept surface (Solid.h: the
// sea rule is the surface's; they differ by their tiles), which go with it.
//
// A cache is its caller's (tarnquil-convert makes one per run, or none; the dialog's worker
// keeps one) and is used by one thread at a time. It holds a grid only weakly: once the grid
// is gone, whatever was made of it is not found again, and goes at the next keep. A few of the
// most recently used surfaces are kept, enough for the figures of every format and a write.
class SurfaceCache {
  public:
    // What makes a surface.
    struct SurfaceKey {
        GridArea area;
        int32_t cols = 0;  // the points it is made from
        int32_t rows = 0;
        bool simplified = false;
        double maxErrorMetres = 0.0;  // simplified only
        int64_t maxTriangles = 0;     // simplified only
        bool writeSea = true;         // the sea rule: a land mask, or sea triangles dropped
        bool flat = false;            // simplified at factor 0

        bool operator==(const SurfaceKey& other) const;
    };

    // The grid of an area of a grid, and what plans read of all its points.
    struct AreaGrid {
        std::shared_ptr<const TerrainGrid> part;  // the grid itself for the whole grid
        bool hasTint = false;
        HeightTint tint;  // GridHeightTint(*part), once hasTint
        bool hasLandRange = false;
        std::pair<double, double> landRange;  // lowest and highest land, metres, once hasLandRange
        bool hasRasterBytes = false;
        uint64_t rasterBytes = 0;  // the GeoTIFF's size, once hasRasterBytes
        bool rasterBytesExact = false;
    };

    SurfaceCache();
    ~SurfaceCache();
    SurfaceCache(const SurfaceCache&) = delete;
    SurfaceCache& operator=(const SurfaceCache&) = delete;

    // The surface kept for key of grid; null when none is.
    std::shared_ptr<const PreparedMesh> FindSurface(const std::shared_ptr<const TerrainGrid>& grid,
                                                    const SurfaceKey& key);
    // Keeps surface under key of grid, making room by letting the least recently used go.
    void KeepSurface(const std::shared_ptr<const TerrainGrid>& grid, const SurfaceKey& key,
                     std::shared_ptr<const PreparedMesh> surface);

    // The solid laid out of the surface kept for key of grid, cut into tiling; null when none
    // is. KeepSolid keeps one with that surface (nothing when the surface is not kept).
    std::shared_ptr<const SolidLayout> FindSolid(const std::shared_ptr<const TerrainGrid>& grid,
                                                 const SurfaceKey& key, SolidTiling tiling);
    void KeepSolid(const std::shared_ptr<const TerrainGrid>& grid, const SurfaceKey& key,
                   SolidTiling tiling, std::shared_ptr<const SolidLayout> solid);

    // The area kept for area of grid, to be read and completed by the plan; null when none is.
    // The record stays where it is until KeepArea lets it go.
    AreaGrid* FindArea(const std::shared_ptr<const TerrainGrid>& grid, const GridArea& area);
    // Keeps the area's grid part of grid (null for the whole grid, which the cache holds only
    // weakly) and returns its record, which stays where it is as FindArea's does.
    AreaGrid& KeepArea(const std::shared_ptr<const TerrainGrid>& grid, const GridArea& area,
                       std::shared_ptr<const TerrainGrid> part);

    // How many surfaces were kept so far, and how many of them simplified ones: what a plan
    // had to make because it did not find it.
    int64_t SurfacesMade() const { return surfacesMade_; }
    int64_t SimplifiedSurfacesMade() const { return simplifiedMade_; }

  private:
    struct KeptSolid {
        SolidTiling tiling;
        std::shared_ptr<const SolidLayout> layout;
    };
    struct Surface {
        std::weak_ptr<const TerrainGrid> grid;
        SurfaceKey key;
        std::shared_ptr<const PreparedMesh> mesh;
        uint64_t used = 0;
        std::vector<KeptSolid> solids;  // the few most recent
    };
    struct Area {
        std::weak_ptr<const TerrainGrid> grid;
        GridArea area;
        AreaGrid facts;
        uint64_t used = 0;
    };

    void Forget();

    std::vector<Surface> surfaces_;
    // Held apart, so that a record FindArea or KeepArea gave stays where it is while the
    // cache lets go of others.
    std::vector<std::unique_ptr<Area>> areas_;
    uint64_t clock_ = 0;
    int64_t surfacesMade_ = 0;
    int64_t simplifiedMade_ = 0;
};
