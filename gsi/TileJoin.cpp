#include "TileJoin.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <tuple>

#include "CountWords.h"
#include "DemProduct.h"
#include "GridLayout.h"
#include "HeightGaps.h"
#include "JoinRules.h"
#include "PrintableText.h"

namespace {

// What a layer holds where no tile has said anything, while the join is made: below every
// marker, so that nothing takes it for a height or a gap. No grid leaves the join with it.
constexpr float kUnsetKm = -3.0e6f;

// Heights lie within 100 km of sea level (TupleList.h), the markers far below.
constexpr float kLowestHeightKm = -1000.0f;

bool IsHeight(float value) {
    return value != kNoHeightKm && value > kLowestHeightKm;
}

std::string Describe(const DemTile& tile) {
    return (tile.type.empty() ? std::string("a DEM") : PrintableText(tile.type)) + " (mesh " +
           PrintableText(tile.meshCode) + ", " + std::to_string(tile.cols) + "x" +
           std::to_string(tile.rows) + ")";
}

// How many cells of size span / count fit into length, when a whole number do.
bool WholeCells(int64_t length, int64_t span, int64_t count, int64_t& cells) {
    // A cell may be a fraction of a second, so the multiplication comes before the division. With
    // 150 cells in 30 seconds, a length of 300 gives 300 * 150 / 30 = 1500 cells.
    if (length * count % span != 0) return false;
    cells = length * count / span;
    return true;
}

// Whether cells of spanA / countA and spanB / countB seconds are of one size.
bool SameCell(int64_t spanA, int64_t countA, int64_t spanB, int64_t countB) {
    return spanA * countB == spanB * countA;
}

// How many cells of spanFine / countFine seconds make one of span / count, when a whole
// number do. (Spans are at most a 1st mesh's 3600", counts at most 2^31: no overflow.)
bool CellsPerCell(int64_t span, int64_t count, int64_t spanFine, int64_t countFine, int64_t& step) {
    const int64_t cells = span * countFine;
    const int64_t per = count * spanFine;
    if (cells % per != 0) return false;
    step = cells / per;
    return step >= 1;
}

bool SameBounds(const MeshBounds& a, const MeshBounds& b) {
    return a.south == b.south && a.west == b.west && a.north == b.north && a.east == b.east;
}

void Widen(MeshBounds& all, const MeshBounds& b) {
    all.south = std::min(all.south, b.south);
    all.west = std::min(all.west, b.west);
    all.north = std::max(all.north, b.north);
    all.east = std::max(all.east, b.east);
}

// A digest of the heights' bits (FNV-1a, 64 bits): two tiles of one mesh whose digests,
// grids and starts agree are taken for one tile given twice.
uint64_t HeightsDigest(const std::vector<float>& heights) {
    // The bytes are taken from the low end by shifting, so the digest does not depend on the
    // machine's byte order.
    uint64_t digest = 14695981039346656037ull;
    for (const float height : heights) {
        uint32_t bits;
        std::memcpy(&bits, &height, sizeof bits);
        for (int shift = 0; shift < 32; shift += 8) {
            digest ^= (bits >> shift) & 0xFF;
            digest *= 1099511628211ull;
        }
    }
    return digest;
}

std::string Quoted(const std::string& source) {
    return "\"" + PrintableText(source) + "\"";
}

// Where a point of the joined grid falls along one axis of a coarser layer's lattice: between
// its points first and first + 1 (first may be -1, first + 1 the lattice's size), weight the
// share of the second, nearFirst whether first is the nearer one. A cell of step points has
// its point at its centre, as the grid's points are at theirs.
struct AxisSample {
    int64_t first;
    double weight;
    bool nearFirst;
};

// The samples of the points 0 .. count * step - 1 of the grid along a lattice of count points,
// each step points of the grid apart. The point k's centre lies at (2k + 1 - step) / (2 step)
// lattice points from the first: never half way between two, so one is always the nearer.
std::vector<AxisSample> AxisSamples(int64_t count, int64_t step) {
    std::vector<AxisSample> samples(static_cast<std::size_t>(count * step));
    const int64_t twice = 2 * step;
    for (int64_t k = 0; k < count * step; ++k) {
        const int64_t along = 2 * k + 1 - step;
        const int64_t first = along >= 0 ? along / twice : -((-along + twice - 1) / twice);
        const int64_t rest = along - first * twice;  // 0 .. twice - 1
        samples[static_cast<std::size_t>(k)] = {first, static_cast<double>(rest) / twice,
                                                rest < step};
    }
    return samples;
}

// What a coarser layer says at a point of the grid.
enum class Word { Nothing, Height, Sea, Gap };

}  // namespace

int TileJoin::LayerOf(const MeshBounds& bounds, int64_t cols, int64_t rows) const {
    for (std::size_t k = 0; k < layers_.size(); ++k) {
        const Layer& layer = layers_[k];
        if (SameCell(bounds.east - bounds.west, cols, layer.spanX, layer.countX) &&
            SameCell(bounds.north - bounds.south, rows, layer.spanY, layer.countY)) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

Result<TileJoin> TileJoin::Plan(const std::vector<DemTile>& heads) {
    if (heads.empty()) return MakeFault(FaultKind::NoDem, "no DEM to join");
    std::vector<MeshBounds> bounds(heads.size());
    for (std::size_t k = 0; k < heads.size(); ++k) {
        const DemTile& tile = heads[k];
        if (!MeshCodeBounds(tile.meshCode, bounds[k])) {
            return MakeFault(FaultKind::BadContent,
                             "\"" + PrintableText(tile.meshCode) + "\" is not a mesh code");
        }
        if (tile.cols < 1 || tile.rows < 1) {
            return MakeFault(FaultKind::BadContent, Describe(tile) + " has no grid");
        }
    }
    // The layers, one per size of cell, and each tile's.
    TileJoin join;
    std::vector<Layer>& layers = join.layers_;
    std::vector<std::size_t> layerOf(heads.size());
    for (std::size_t k = 0; k < heads.size(); ++k) {
        const int known = join.LayerOf(bounds[k], heads[k].cols, heads[k].rows);
        if (known >= 0) {
            layerOf[k] = static_cast<std::size_t>(known);
            continue;
        }
        Layer layer;
        layer.spanX = bounds[k].east - bounds[k].west;
        layer.countX = heads[k].cols;
        layer.spanY = bounds[k].north - bounds[k].south;
        layer.countY = heads[k].rows;
        layer.firstHead = k;
        layerOf[k] = layers.size();
        layers.push_back(std::move(layer));
    }
    // The finest has the narrowest cells; every other's must be whole numbers of its cells
    // both ways, so that its lattice lines up with the grid's.
    std::size_t finest = 0;
    for (std::size_t n = 1; n < layers.size(); ++n) {
        if (layers[n].spanX * layers[finest].countX < layers[finest].spanX * layers[n].countX)
            finest = n;
    }
    for (Layer& layer : layers) {
        const Layer& fine = layers[finest];
        if (!CellsPerCell(layer.spanX, layer.countX, fine.spanX, fine.countX, layer.stepX) ||
            !CellsPerCell(layer.spanY, layer.countY, fine.spanY, fine.countY, layer.stepY)) {
            const DemTile& one = heads[std::min(layer.firstHead, fine.firstHead)];
            const DemTile& other = heads[std::max(layer.firstHead, fine.firstHead)];
            return MakeFault(FaultKind::MixedResolutions,
                             "tiles whose resolutions are not whole multiples of one another "
                             "cannot be joined: " +
                                 Describe(one) + " and " + Describe(other),
                             {}, {Describe(one), Describe(other)});
        }
    }
    if (layers.size() > kMaxJoinSpacings) {
        return MakeFault(FaultKind::TooLarge, "tiles of " + std::to_string(layers.size()) +
                                                  " different spacings cannot be joined, at most " +
                                                  std::to_string(kMaxJoinSpacings));
    }
    // Finest first, then by the size of their cells, whatever the order of the tiles.
    std::vector<std::size_t> order(layers.size());
    for (std::size_t n = 0; n < order.size(); ++n) order[n] = n;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Layer& p = layers[a];
        const Layer& q = layers[b];
        return std::make_tuple(p.stepX * p.stepY, p.stepX) <
               std::make_tuple(q.stepX * q.stepY, q.stepX);
    });
    std::vector<Layer> sorted;
    std::vector<std::size_t> rank(layers.size());
    for (std::size_t n = 0; n < order.size(); ++n) {
        rank[order[n]] = n;
        sorted.push_back(std::move(layers[order[n]]));
    }
    layers = std::move(sorted);
    for (std::size_t& layer : layerOf) layer = rank[layer];

    // The grid at the finest spacing over every mesh, each tile's place in it, and each
    // layer's own lattice over its meshes.
    const Layer& fine = layers[0];
    join.all_ = bounds[0];
    MeshBounds& all = join.all_;
    for (std::size_t k = 0; k < heads.size(); ++k) {
        Widen(all, bounds[k]);
        Layer& layer = layers[layerOf[k]];
        if (layer.firstHead == k) {
            layer.bounds = bounds[k];
        } else {
            Widen(layer.bounds, bounds[k]);
        }
    }
    std::vector<int64_t> firstRow(heads.size());
    std::vector<int64_t> firstCol(heads.size());
    std::vector<int64_t> layerRow(heads.size());
    std::vector<int64_t> layerCol(heads.size());
    bool aligned = WholeCells(all.north - all.south, fine.spanY, fine.countY, join.rows_) &&
                   WholeCells(all.east - all.west, fine.spanX, fine.countX, join.cols_);
    for (std::size_t k = 0; aligned && k < heads.size(); ++k) {
        const Layer& layer = layers[layerOf[k]];
        aligned =
            WholeCells(all.north - bounds[k].north, fine.spanY, fine.countY, firstRow[k]) &&
            WholeCells(bounds[k].west - all.west, fine.spanX, fine.countX, firstCol[k]) &&
            WholeCells(layer.bounds.north - bounds[k].north, layer.spanY, layer.countY,
                       layerRow[k]) &&
            WholeCells(bounds[k].west - layer.bounds.west, layer.spanX, layer.countX, layerCol[k]);
    }
    for (std::size_t n = 0; aligned && n < layers.size(); ++n) {
        Layer& layer = layers[n];
        const MeshBounds& b = layer.bounds;
        aligned = WholeCells(b.north - b.south, layer.spanY, layer.countY, layer.rows) &&
                  WholeCells(b.east - b.west, layer.spanX, layer.countX, layer.cols) &&
                  WholeCells(all.north - b.north, fine.spanY, fine.countY, layer.row) &&
                  WholeCells(b.west - all.west, fine.spanX, fine.countX, layer.col);
    }
    if (!aligned) return MakeFault(FaultKind::BadContent, "the cells of the tiles do not line up");
    std::vector<TilePlace> tilePlaces;
    tilePlaces.reserve(heads.size());
    for (std::size_t k = 0; k < heads.size(); ++k) {
        const Layer& layer = layers[layerOf[k]];
        tilePlaces.push_back({&heads[k], firstRow[k], firstCol[k], heads[k].cols * layer.stepX,
                              heads[k].rows * layer.stepY});
    }
    if (Fault fault = CheckJoinSpread(tilePlaces, join.cols_, join.rows_)) return fault;
    const int64_t cols = join.cols_;
    const int64_t rows = join.rows_;
    if (rows > kMaxGridPoints || cols > kMaxGridPoints || rows * cols > kMaxGridPoints) {
        return MakeFault(FaultKind::TooLarge, "the joined grid would have " + std::to_string(cols) +
                                                  "x" + std::to_string(rows) +
                                                  " points, more than " +
                                                  MillionCount(kMaxGridPoints));
    }
    // A coarser layer's points are held beside the grid's until the join is finished.
    int64_t coarsePoints = 0;
    for (std::size_t n = 1; n < layers.size(); ++n) coarsePoints += layers[n].cols * layers[n].rows;
    if (coarsePoints > cols * rows / 2) {
        return MakeFault(FaultKind::TooLarge,
                         "the coarser tiles would hold " + std::to_string(coarsePoints) +
                             " points beside the joined grid's " + std::to_string(cols * rows) +
                             ", more than half as many");
    }
    for (std::size_t k = 0; k < heads.size(); ++k) {
        const std::size_t layer = layerOf[k];
        std::vector<std::string>& products = layers[layer].products;
        const std::string product = DemProductName(heads[k].source, heads[k].type);
        if (std::find(products.begin(), products.end(), product) == products.end())
            products.push_back(product);
        const bool known =
            std::any_of(join.places_.begin(), join.places_.end(), [&](const MeshPlace& p) {
                return p.layer == layer && SameBounds(p.bounds, bounds[k]);
            });
        if (known) continue;
        MeshPlace place;
        place.bounds = bounds[k];
        place.layer = layer;
        place.row = layer == 0 ? firstRow[k] : layerRow[k];
        place.col = layer == 0 ? firstCol[k] : layerCol[k];
        join.places_.push_back(std::move(place));
    }
    for (Layer& layer : layers) {
        std::sort(layer.products.begin(), layer.products.end());
        layer.tiles.assign(layer.products.size(), 0);
    }
    return join;
}

Result<TerrainGrid> TileJoin::MakeGrid() {
    TerrainGrid grid = ::MakeGrid(static_cast<int32_t>(cols_), static_cast<int32_t>(rows_));
    if (!grid.heights) return MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
    SetGridSpacing(grid, static_cast<double>(all_.south), static_cast<double>(all_.west),
                   static_cast<double>(all_.north), static_cast<double>(all_.east));
    // A lone layer's cells without a word have no data (the fill marks them so, FillHeightGaps);
    // with coarser layers they are left for those.
    const float none = layers_.size() > 1 ? kUnsetKm : kUncoveredKm;
    std::fill(grid.heights.get(), grid.heights.get() + grid.PointCount(), none);
    try {
        for (std::size_t n = 0; n < layers_.size(); ++n) {
            Layer& layer = layers_[n];
            const std::size_t points =
                n == 0 ? grid.PointCount() : static_cast<std::size_t>(layer.cols * layer.rows);
            if (n > 0) layer.heights.assign(points, kUnsetKm);
            if (layer.products.size() > 1) layer.productOf.assign(points, 0);
        }
    } catch (const std::bad_alloc&) {
        for (Layer& layer : layers_) {
            layer.heights = std::vector<float>();
            layer.productOf = std::vector<uint8_t>();
        }
        return MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
    }
    return grid;
}

Fault TileJoin::Place(TerrainGrid& grid, const DemTile& tile) {
    MeshBounds bounds{};
    MeshPlace* place = nullptr;
    if (MeshCodeBounds(tile.meshCode, bounds) && tile.cols >= 1 && tile.rows >= 1) {
        const int layer = LayerOf(bounds, tile.cols, tile.rows);
        for (MeshPlace& p : places_) {
            if (static_cast<int>(p.layer) == layer && SameBounds(p.bounds, bounds)) place = &p;
        }
    }
    // A tile read whole need not be the one whose head was planned (a document's later DEM,
    // or an input that changed between the passes): its mesh, cells and product must be.
    std::size_t product = 0;
    if (place != nullptr) {
        const std::vector<std::string>& products = layers_[place->layer].products;
        const auto found =
            std::find(products.begin(), products.end(), DemProductName(tile.source, tile.type));
        if (found == products.end()) place = nullptr;
        product = static_cast<std::size_t>(found - products.begin());
    }
    if (place == nullptr) {
        return MakeFault(FaultKind::BadContent,
                         Describe(tile) +
                             " was not among the tiles the input announced: a "
                             "document holds one DEM");
    }
    const int64_t cells = int64_t{tile.cols} * tile.rows;
    if (tile.start < 0 || tile.start + static_cast<int64_t>(tile.heights.size()) > cells) {
        return MakeFault(FaultKind::BadContent,
                         Describe(tile) + " holds more heights than its grid");
    }
    const uint64_t digest = HeightsDigest(tile.heights);
    if (place->placed) {
        const bool same = place->type == tile.type && place->cols == tile.cols &&
                          place->rows == tile.rows && place->start == tile.start &&
                          place->count == tile.heights.size() && place->heightsDigest == digest;
        if (same) return {};
        return MakeFault(FaultKind::BadContent,
                         "two different tiles have the mesh code " + PrintableText(tile.meshCode) +
                             ": " + Quoted(place->source) + " and " + Quoted(tile.source));
    }
    place->placed = true;
    place->type = tile.type;
    place->cols = tile.cols;
    place->rows = tile.rows;
    place->start = tile.start;
    place->count = tile.heights.size();
    place->heightsDigest = digest;
    place->source = tile.source;

    Layer& layer = layers_[place->layer];
    ++layer.tiles[product];
    // The finest layer's heights go straight into the grid, a coarser one's into its own.
    float* const heights = place->layer == 0 ? grid.heights.get() : layer.heights.data();
    const std::size_t stride = static_cast<std::size_t>(place->layer == 0 ? cols_ : layer.cols);
    const std::size_t tileCols = static_cast<std::size_t>(tile.cols);
    std::size_t cell = static_cast<std::size_t>(tile.start);
    const float* height = tile.heights.data();
    const float* const end = height + tile.heights.size();
    // Row by row: the tile's row r is the target's row row + r, from column col on.
    while (height != end) {
        const std::size_t r = cell / tileCols;
        const std::size_t c = cell % tileCols;
        const std::size_t run = std::min(tileCols - c, static_cast<std::size_t>(end - height));
        const std::size_t at = (static_cast<std::size_t>(place->row) + r) * stride +
                               static_cast<std::size_t>(place->col) + c;
        std::copy(height, height + run, heights + at);
        if (!layer.productOf.empty()) {
            std::fill_n(layer.productOf.begin() + static_cast<std::ptrdiff_t>(at), run,
                        static_cast<uint8_t>(product));
        }
        height += run;
        cell += run;
    }
    return {};
}

void TileJoin::MergeLayers(TerrainGrid& grid, std::vector<std::vector<int64_t>>& points) const {
    // Each coarser layer's samples along both axes, over the points of the grid its meshes
    // cover.
    std::vector<std::vector<AxisSample>> acrossRows(layers_.size());
    std::vector<std::vector<AxisSample>> alongRows(layers_.size());
    for (std::size_t n = 1; n < layers_.size(); ++n) {
        acrossRows[n] = AxisSamples(layers_[n].cols, layers_[n].stepX);
        alongRows[n] = AxisSamples(layers_[n].rows, layers_[n].stepY);
    }
    const Layer& fine = layers_[0];
    const std::size_t cols = static_cast<std::size_t>(cols_);
    for (int64_t j = 0; j < rows_; ++j) {
        float* const row = grid.Row(static_cast<int32_t>(j));
        for (std::size_t i = 0; i < cols; ++i) {
            const float value = row[i];
            // A height or the sea: the finest layer's word stands.
            if (IsHeight(value)) {
                const std::size_t at = static_cast<std::size_t>(j) * cols + i;
                ++points[0][fine.productOf.empty() ? 0 : fine.productOf[at]];
                continue;
            }
            if (value == kNoHeightKm) continue;
            float marker = value;  // a gap's marker, or unset
            bool settled = false;
            for (std::size_t n = 1; n < layers_.size() && !settled; ++n) {
                const Layer& layer = layers_[n];
                const int64_t jj = j - layer.row;
                const int64_t ii = static_cast<int64_t>(i) - layer.col;
                if (jj < 0 || ii < 0 || jj >= layer.rows * layer.stepY ||
                    ii >= layer.cols * layer.stepX) {
                    continue;
                }
                const AxisSample& y = alongRows[n][static_cast<std::size_t>(jj)];
                const AxisSample& x = acrossRows[n][static_cast<std::size_t>(ii)];
                const int64_t nearRow = y.nearFirst ? y.first : y.first + 1;
                const int64_t nearCol = x.nearFirst ? x.first : x.first + 1;
                const std::size_t nearAt = static_cast<std::size_t>(nearRow * layer.cols + nearCol);
                const float nearest = layer.heights[nearAt];
                Word word = Word::Height;
                float gap = kDataGapKm;
                if (nearest == kUnsetKm) {
                    word = Word::Nothing;
                } else if (nearest == kNoHeightKm) {
                    word = Word::Sea;
                } else if (!IsHeight(nearest)) {
                    word = Word::Gap;
                    gap = nearest;
                }
                // Bilinear between the cell's four points: a point beyond the layer's tiles
                // is left out, one without a height leaves the cell without one.
                double sum = 0.0;
                double weights = 0.0;
                for (int a = 0; a < 2 && word == Word::Height; ++a) {
                    const int64_t r = y.first + a;
                    const double wr = a == 0 ? 1.0 - y.weight : y.weight;
                    if (wr == 0.0 || r < 0 || r >= layer.rows) continue;
                    for (int b = 0; b < 2 && word == Word::Height; ++b) {
                        const int64_t c = x.first + b;
                        const double wc = b == 0 ? 1.0 - x.weight : x.weight;
                        if (wc == 0.0 || c < 0 || c >= layer.cols) continue;
                        const float h = layer.heights[static_cast<std::size_t>(r * layer.cols + c)];
                        if (h == kUnsetKm) continue;
                        if (!IsHeight(h)) {
                            word = Word::Gap;
                            break;
                        }
                        sum += wr * wc * h;
                        weights += wr * wc;
                    }
                }
                switch (word) {
                    case Word::Height:
                        row[i] = static_cast<float>(sum / weights);
                        ++points[n][layer.productOf.empty() ? 0 : layer.productOf[nearAt]];
                        settled = true;
                        break;
                    case Word::Sea:
                        row[i] = kNoHeightKm;
                        settled = true;
                        break;
                    case Word::Gap:
                        if (marker == kUnsetKm) marker = gap;
                        break;
                    case Word::Nothing:
                        break;
                }
            }
            if (!settled) row[i] = marker == kUnsetKm ? kUncoveredKm : marker;
        }
    }
}

void TileJoin::Finish(TerrainGrid& grid, bool keepGaps) {
    std::vector<std::vector<int64_t>> points(layers_.size());
    for (std::size_t n = 0; n < layers_.size(); ++n)
        points[n].assign(layers_[n].products.size(), 0);
    if (layers_.size() > 1) {
        MergeLayers(grid, points);
    } else {
        const float* const heights = grid.heights.get();
        const std::vector<uint8_t>& productOf = layers_[0].productOf;
        for (std::size_t k = 0; k < grid.PointCount(); ++k) {
            if (IsHeight(heights[k])) ++points[0][productOf.empty() ? 0 : productOf[k]];
        }
    }
    grid.products.clear();
    for (std::size_t n = 0; n < layers_.size(); ++n) {
        Layer& layer = layers_[n];
        for (std::size_t p = 0; p < layer.products.size(); ++p) {
            if (layer.tiles[p] == 0) continue;
            grid.products.push_back({layer.products[p], layer.tiles[p], points[n][p], n > 0});
        }
        layer.heights = std::vector<float>();
        layer.productOf = std::vector<uint8_t>();
    }
    FillHeightGaps(grid.heights.get(), grid.cols, grid.rows, keepGaps, &grid.noData);
    grid.usable = true;
}

Result<TerrainGrid> JoinDemTiles(const std::vector<DemTile>& tiles, bool keepGaps) {
    Result<TileJoin> join = TileJoin::Plan(tiles);
    if (!join) return join.Failure();
    Result<TerrainGrid> grid = join->MakeGrid();
    if (!grid) return grid;
    for (const DemTile& tile : tiles) {
        // The plan was made from these same tiles, so their meshes are known; Place can still
        // refuse one that holds too many heights or differs from an earlier tile of its mesh.
        if (Fault fault = join->Place(grid.Value(), tile)) return fault;
    }
    join->Finish(grid.Value(), keepGaps);
    return grid;
}
