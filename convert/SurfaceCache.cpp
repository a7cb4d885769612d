/*
 * Finds and stores meshes, solids and area facts by scanning short lists whose records match on
 * the grid's identity and on a key. A successful find stamps its record from the one counter
 * clock_, as storing a new surface or area does, so the smallest stamp marks the record to replace
 * once a list is full. The keeps do not look for an equal record, so a find has to come first and
 * miss. Solids sit inside their surface's record and leave with it.
 */
#include "SurfaceCache.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Enough for the figures (the uniform grid, the glb's surface and the solid's when the sea
// rule parts them) and a few more for the settings just left: a simplified surface of a large
// area takes tens of MB.
constexpr std::size_t kSurfaces = 4;
constexpr std::size_t kAreas = 2;

bool SameArea(const GridArea& a, const GridArea& b) {
    return a.firstRow == b.firstRow && a.firstCol == b.firstCol && a.rows == b.rows &&
           a.cols == b.cols;
}

// Compares owners, not addresses or contents. The weak pointer holds on to the old control block,
// so a new grid that happens to get a dead one's address does not match. The expired test also
// stops an empty weak pointer from matching a null grid.
bool SameGrid(const std::weak_ptr<const TerrainGrid>& kept,
              const std::shared_ptr<const TerrainGrid>& grid) {
    return !kept.expired() && !kept.owner_before(grid) && !grid.owner_before(kept);
}

// The place of the least recently used of records, to be reused.
template <typename Record>
std::size_t Oldest(const std::vector<Record>& records) {
    // Expects at least one record, since an empty list gives 0 too. Stamps of 7, 3 and 9 give
    // place 1.
    std::size_t oldest = 0;
    for (std::size_t k = 1; k < records.size(); ++k) {
        if (records[k].used < records[oldest].used) oldest = k;
    }
    return oldest;
}

}  // namespace

// The bound and budget count even when simplified is false, so keys of unsimplified surfaces must
// hold the same values there to match.
bool SurfaceCache::SurfaceKey::operator==(const SurfaceKey& other) const {
    return SameArea(area, other.area) && cols == other.cols && rows == other.rows &&
           simplified == other.simplified && maxErrorMetres == other.maxErrorMetres &&
           maxTriangles == other.maxTriangles && writeSea == other.writeSea && flat == other.flat;
}

SurfaceCache::SurfaceCache() = default;
SurfaceCache::~SurfaceCache() = default;

std::shared_ptr<const PreparedMesh> SurfaceCache::FindSurface(
    const std::shared_ptr<const TerrainGrid>& grid, const SurfaceKey& key) {
    for (Surface& surface : surfaces_) {
        if (SameGrid(surface.grid, grid) && surface.key == key) {
            surface.used = ++clock_;
            return surface.mesh;
        }
    }
    return nullptr;
}

void SurfaceCache::KeepSurface(const std::shared_ptr<const TerrainGrid>& grid,
                               const SurfaceKey& key, std::shared_ptr<const PreparedMesh> surface) {
    // Dropping the records of dead grids first may free a place, so that no live surface has to be
    // replaced.
    Forget();
    ++surfacesMade_;
    if (key.simplified) ++simplifiedMade_;
    Surface kept{grid, key, std::move(surface), ++clock_, {}};
    if (surfaces_.size() < kSurfaces) {
        surfaces_.push_back(std::move(kept));
    } else {
        // The whole record is replaced, its solids included; a mesh already handed out lives on
        // through its own shared pointer.
        surfaces_[Oldest(surfaces_)] = std::move(kept);
    }
}

std::shared_ptr<const SolidLayout> SurfaceCache::FindSolid(
    const std::shared_ptr<const TerrainGrid>& grid, const SurfaceKey& key, SolidTiling tiling) {
    for (Surface& surface : surfaces_) {
        if (!SameGrid(surface.grid, grid) || !(surface.key == key)) continue;
        for (const KeptSolid& solid : surface.solids) {
            if (solid.tiling.cols == tiling.cols && solid.tiling.rows == tiling.rows) {
                surface.used = ++clock_;
                return solid.layout;
            }
        }
    }
    return nullptr;
}

void SurfaceCache::KeepSolid(const std::shared_ptr<const TerrainGrid>& grid, const SurfaceKey& key,
                             SolidTiling tiling, std::shared_ptr<const SolidLayout> solid) {
    for (Surface& surface : surfaces_) {
        if (!SameGrid(surface.grid, grid) || !(surface.key == key)) continue;
        // Two tilings a surface: the one shown, and the one just left.
        if (surface.solids.size() >= 2) surface.solids.erase(surface.solids.begin());
        // Solids carry no stamp: the front one was kept longest ago, and finding a solid does not
        // move it back.
        surface.solids.push_back(KeptSolid{tiling, std::move(solid)});
        return;
    }
}

SurfaceCache::AreaGrid* SurfaceCache::FindArea(const std::shared_ptr<const TerrainGrid>& grid,
                                               const GridArea& area) {
    for (const std::unique_ptr<Area>& kept : areas_) {
        if (SameGrid(kept->grid, grid) && SameArea(kept->area, area)) {
            kept->used = ++clock_;
            return &kept->facts;
        }
    }
    return nullptr;
}

SurfaceCache::AreaGrid& SurfaceCache::KeepArea(const std::shared_ptr<const TerrainGrid>& grid,
                                               const GridArea& area,
                                               std::shared_ptr<const TerrainGrid> part) {
    Forget();
    auto kept = std::make_unique<Area>(
        Area{grid, area, AreaGrid{std::move(part), false, {}, false, {}}, ++clock_});
    // Taken before kept is moved from: the move hands over ownership but leaves the Area at its
    // address, so the reference still holds at the return.
    AreaGrid& facts = kept->facts;
    if (areas_.size() < kAreas) {
        areas_.push_back(std::move(kept));
    } else {
        // Oldest reads its stamps with a dot, and these records are pointers, so the same search
        // is written out here.
        std::size_t oldest = 0;
        for (std::size_t k = 1; k < areas_.size(); ++k) {
            if (areas_[k]->used < areas_[oldest]->used) oldest = k;
        }
        areas_[oldest] = std::move(kept);
    }
    return facts;
}

// Frees area records as well, so a pointer from FindArea outlives the next keep only while its
// grid is alive.
void SurfaceCache::Forget() {
    // What was made of a grid that is gone can never be found again: its memory goes now.
    surfaces_.erase(std::remove_if(surfaces_.begin(), surfaces_.end(),
                                   [](const Surface& s) { return s.grid.expired(); }),
                    surfaces_.end());
    areas_.erase(std::remove_if(areas_.begin(), areas_.end(),
                                [](const std::unique_ptr<Area>& a) { return a->grid.expired(); }),
                 areas_.end());
}
