#include "ModelPlan.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "Conversion.h"
#include "GeoTiffWriter.h"
#include "MeshExtent.h"
#include "ModelCredits.h"
#include "NewFile.h"
#include "PageWriter.h"
#include "PathSyntax.h"
#include "PrepareMesh.h"
#include "PrepareSimplifiedMesh.h"
#include "PrintPackage.h"
#include "RampImage.h"
#include "SettingsText.h"
#include "SolidFrame.h"
#include "StlWriter.h"
#include "SurfaceCache.h"
#include "TextureImage.h"
#include "ThreeMfWriter.h"
#include "Triangles.h"
#include "VrmlSize.h"
#include "VrmlWriter.h"

namespace {

// The most vertices a VRML coordIndex (32-bit) can address.
constexpr int64_t kMaxVrmlVertices = INT32_MAX;

// The options of request for the area it resolved to: the size edits normalised against the
// area when the user set them, else the size proposed for it, read back with everything else
// the dialog shows; then what only the request holds.
OutputOptions RequestOptions(const ModelRequest& request, const GridArea& area) {
    ShownSettings shown = request.shown;
    if (request.sizeChosen) {
        shown.outColsText =
            FormatOutputSize(NormaliseOutputSize(shown.outColsText, true, area.cols));
        shown.outRowsText =
            FormatOutputSize(NormaliseOutputSize(shown.outRowsText, true, area.rows));
    } else {
        shown.outColsText = ProposedOutputSize(area.cols);
        shown.outRowsText = ProposedOutputSize(area.rows);
    }
    OutputOptions options = OptionsFromShownSettings(shown);
    options.maxErrorMetres = request.maxErrorMetres;
    options.maxTriangles = request.maxTriangles;
    options.heightColours = request.heightColours;
    return options;
}

// The lowest and highest land heights of grid in metres; both 0 when it has none.
std::pair<double, double> LandRange(const TerrainGrid& grid) {
    const float* heights = grid.heights.get();
    const std::size_t count = grid.PointCount();
    bool any = false;
    double low = 0.0, high = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        const double y = heights[k];
        if (!(y >= kLandThreshold)) continue;
        low = any ? std::min(low, y) : y;
        high = any ? std::max(high, y) : y;
        any = true;
    }
    return {low * 1000.0, high * 1000.0};
}

// One plan in the making: the grid of its area, and where its surfaces are kept.
class Planner {
  public:
    Planner(std::shared_ptr<const TerrainGrid> grid, const GridArea& area, SurfaceCache* cache)
        : grid_(std::move(grid)), area_(area), cache_(cache) {}

    // The area's grid: the grid itself for the whole of it, else a crop, made once.
    Fault TakeArea() {
        const bool whole = area_.firstRow == 0 && area_.firstCol == 0 &&
                           area_.rows == grid_->rows && area_.cols == grid_->cols;
        if (cache_) facts_ = cache_->FindArea(grid_, area_);
        if (!facts_) {
            std::shared_ptr<const TerrainGrid> part;
            if (!whole) {
                Result<TerrainGrid> cropped = CropGrid(*grid_, area_);
                if (!cropped) return cropped.Failure();
                part = std::make_shared<const TerrainGrid>(std::move(cropped.Value()));
            }
            // The cache holds the whole grid only weakly: no part of its own for it.
            facts_ = cache_ ? &cache_->KeepArea(grid_, area_, part) : &own_;
            facts_->part = std::move(part);
        }
        part_ = facts_->part ? facts_->part.get() : grid_.get();
        return {};
    }

    const TerrainGrid& Part() const { return *part_; }

    // The area's grid as the plan holds it: the crop, or the grid itself for all of it.
    std::shared_ptr<const TerrainGrid> SharedPart() const {
        return facts_->part ? facts_->part : grid_;
    }

    // The GeoTIFF's size for the area, exact or about (GeoTiffBytesAbout), found once an area.
    std::pair<uint64_t, bool> RasterBytes(bool exact) {
        if (!facts_->hasRasterBytes || (exact && !facts_->rasterBytesExact)) {
            bool found = true;
            facts_->rasterBytes = exact ? GeoTiffBytes(*part_) : GeoTiffBytesAbout(*part_, &found);
            facts_->rasterBytesExact = found;
            facts_->hasRasterBytes = true;
        }
        return {facts_->rasterBytes, facts_->rasterBytesExact};
    }

    const HeightTint& Tint() {
        if (!facts_->hasTint) {
            facts_->tint = GridHeightTint(*part_);
            facts_->hasTint = true;
        }
        return facts_->tint;
    }

    const std::pair<double, double>& Land() {
        if (!facts_->hasLandRange) {
            facts_->landRange = LandRange(*part_);
            facts_->hasLandRange = true;
        }
        return facts_->landRange;
    }

    SurfaceCache::SurfaceKey UniformKey(const OutputOptions& options) const {
        SurfaceCache::SurfaceKey key;
        key.area = area_;
        key.cols = options.outCols;
        key.rows = options.outRows;
        key.writeSea = options.writeSea;
        return key;
    }

    SurfaceCache::SurfaceKey SimplifiedKey(const OutputOptions& options) const {
        SurfaceCache::SurfaceKey key;
        key.area = area_;
        key.cols = options.outCols;
        key.rows = options.outRows;
        key.simplified = true;
        key.maxErrorMetres = options.maxErrorMetres;
        key.maxTriangles = options.maxTriangles;
        key.writeSea = options.writeSea;
        key.flat = options.exaggeration == 0.0;
        return key;
    }

    // The uniform mesh of options, its factor and tint as options ask.
    std::shared_ptr<const PreparedMesh> Uniform(const OutputOptions& options) {
        const SurfaceCache::SurfaceKey key = UniformKey(options);
        std::shared_ptr<const PreparedMesh> surface = Find(key);
        if (!surface) {
            // The tint is set on each format's copy, from the area's, made once.
            OutputOptions untinted = options;
            untinted.hypsometric = false;
            surface = std::make_shared<const PreparedMesh>(PrepareMesh(*part_, untinted));
            Keep(key, surface);
        }
        return Finish(*surface, options);
    }

    // The simplified surface of options (their size: the points it starts from), its factor
    // and tint as options ask; the simplifier's fault, or Cancelled.
    Result<std::shared_ptr<const PreparedMesh>> Simplified(const OutputOptions& options,
                                                           Progress* progress) {
        const SurfaceCache::SurfaceKey key = SimplifiedKey(options);
        std::shared_ptr<const PreparedMesh> surface = Find(key);
        if (!surface) {
            OutputOptions untinted = options;
            untinted.hypsometric = false;
            Result<PreparedMesh> made = PrepareSimplifiedMesh(*part_, untinted, progress);
            if (!made) return made.Failure();
            surface = std::make_shared<const PreparedMesh>(std::move(made.Value()));
            Keep(key, surface);
        }
        return Finish(*surface, options);
    }

    // The solid laid out of mesh, the surface kept under key (shaped when the key leaves the
    // sea out), cut into tiling; a plan or the cache that laid it out before gives it again.
    Result<std::shared_ptr<const SolidLayout>> Solid(const SurfaceCache::SurfaceKey& key,
                                                     const PreparedMesh& mesh, SolidTiling tiling) {
        std::shared_ptr<const SolidLayout> solid =
            cache_ ? cache_->FindSolid(grid_, key, tiling) : nullptr;
        if (solid) return solid;
        Result<SolidLayout> made = LayOutSolid(mesh, !key.writeSea, tiling);
        if (!made) return made.Failure();
        solid = std::make_shared<const SolidLayout>(std::move(made.Value()));
        if (cache_) cache_->KeepSolid(grid_, key, tiling, solid);
        return solid;
    }

  private:
    // A surface this plan made already (the VRML file's grid is the uniform glb's too), else
    // one the cache kept.
    std::shared_ptr<const PreparedMesh> Find(const SurfaceCache::SurfaceKey& key) {
        for (const auto& [madeKey, surface] : made_) {
            if (madeKey == key) return surface;
        }
        return cache_ ? cache_->FindSurface(grid_, key) : nullptr;
    }

    void Keep(const SurfaceCache::SurfaceKey& key, std::shared_ptr<const PreparedMesh> surface) {
        made_.emplace_back(key, surface);
        if (cache_) cache_->KeepSurface(grid_, key, std::move(surface));
    }

    // surface with options' factor and tint: its arrays shared, nothing made again.
    std::shared_ptr<const PreparedMesh> Finish(const PreparedMesh& surface,
                                               const OutputOptions& options) {
        PreparedMesh mesh = WithHeightFactor(surface, options.exaggeration);
        mesh.tint = options.hypsometric ? Tint() : HeightTint();
        return std::make_shared<const PreparedMesh>(std::move(mesh));
    }

    std::shared_ptr<const TerrainGrid> grid_;
    GridArea area_;
    SurfaceCache* cache_;
    SurfaceCache::AreaGrid own_;  // without a cache
    SurfaceCache::AreaGrid* facts_ = nullptr;
    const TerrainGrid* part_ = nullptr;
    std::vector<std::pair<SurfaceCache::SurfaceKey, std::shared_ptr<const PreparedMesh>>> made_;
};

// The height ramp as the glb's texture: the request's ramp (or the default) spread over the
// area's land, laid along the area's height tint.
Result<GlbImage> HeightRampImage(Planner& planner, const ModelRequest& request) {
    ColourRamp ramp = request.colourRamp ? *request.colourRamp : DefaultColourRamp();
    if (!ramp.noData) ramp.noData = DefaultColourRamp().noData;
    const auto [low, high] = planner.Land();
    const HeightTint& tint = planner.Tint();
    Result<std::string> png =
        RampPng(RampTexels(ResolveColourRamp(ramp, low, high), tint.lo, tint.scale));
    if (!png) return png.Failure();
    GlbImage image;
    image.bytes = std::move(png.Value());
    image.mimeType = "image/png";
    image.heightRamp = true;
    return image;
}

// Why a glb of options on the area's grid has no surface to show (NoExtent, the reason told);
// no fault when it has one. The solid's rule: without an extent its triangles would have no
// area or there would be none, and the simplifier would have no field to measure.
Fault GlbExtentFault(const OutputOptions& options, const TerrainGrid& part) {
    const std::string reason =
        NoExtentReason(options.outCols, options.outRows, part.cellSizeX, part.cellSizeY);
    if (reason.empty()) return {};
    return MakeFault(FaultKind::NoExtent,
                     "cannot write: the model has no horizontal extent: " + reason);
}

Fault TooManyPoints() {
    return MakeFault(FaultKind::TooLarge, "cannot write: too many points to simplify");
}

// The glb's options, image and mesh; a fault that ends the plan (a lack of memory, a stop).
Fault PlanGlb(Planner& planner, const ModelRequest& request, ModelPlan& plan,
              const OutputOptions& simplifiedOptions, ProgressSpan& progress) {
    FormatPlan& glb = plan.glb;
    glb.planned = true;
    glb.options = plan.simplified ? simplifiedOptions : plan.options;
    if (!request.glbKeepsTexture && !GlbWantsRamp(glb.options)) {
        // Plain: what the converter writes without a texture.
        glb.options.writeTexCoords = false;
        glb.options.hypsometric = false;
        glb.options.textureName.clear();
    }
    if (GlbWantsRamp(glb.options)) {
        glb.options.writeTexCoords = true;
        glb.options.hypsometric = true;
        Result<GlbImage> image = HeightRampImage(planner, request);
        if (!image) return image.Failure();
        plan.glbImage = std::make_shared<const GlbImage>(std::move(image.Value()));
    } else if (GlbWantsImage(glb.options)) {
        Result<EmbeddedImage> image = ReadTextureImage(request.texturePath);
        if (image) {
            plan.glbImage = std::make_shared<const GlbImage>(
                GlbImage{std::move(image->bytes), image->mimeType, false});
        } else if (image.Failure().kind == FaultKind::NotEnoughMemory) {
            return image.Failure();
        } else if (request.textureRequired) {
            glb.fault = image.Failure();
        } else {
            plan.unreadTexture = glb.options.textureName;
        }
    }
    const Fault noExtent = GlbExtentFault(glb.options, planner.Part());
    if (noExtent && !glb.fault) glb.fault = noExtent;
    // The mesh is made even for a glb that cannot be written: the figures and the 3D view
    // show its surface. A surface without extent has nothing to simplify.
    if (!plan.simplified) {
        glb.mesh = planner.Uniform(glb.options);
        return {};
    }
    if (noExtent) return {};
    if (static_cast<int64_t>(glb.options.outCols) * glb.options.outRows >= INT32_MAX) {
        glb.fault = TooManyPoints();
        return {};
    }
    Result<std::shared_ptr<const PreparedMesh>> mesh = planner.Simplified(glb.options, &progress);
    if (!mesh) return mesh.Failure();
    glb.mesh = std::move(mesh.Value());
    return {};
}

// The solid's options, mesh and layout: the glb's surface when simplified (the same sea rule
// makes the same surface), else the uniform grid's; with the sea left out the solid is shaped.
// A fault ends the plan; a solid that cannot be laid out is the format's fault.
Fault PlanStl(Planner& planner, ModelPlan& plan, const OutputOptions& simplifiedOptions,
              ProgressSpan& progress) {
    FormatPlan& stl = plan.stl;
    stl.planned = true;
    stl.options = plan.simplified ? simplifiedOptions : plan.options;
    SurfaceCache::SurfaceKey key;
    if (!plan.simplified) {
        stl.mesh = planner.Uniform(stl.options);
        key = planner.UniformKey(stl.options);
    } else {
        // A solid without extent is refused before anything is simplified.
        const TerrainGrid& part = planner.Part();
        if (!HasExtent(stl.options.outCols, stl.options.outRows, part.cellSizeX, part.cellSizeY)) {
            stl.fault = SolidNoExtentFault();
            return {};
        }
        if (static_cast<int64_t>(stl.options.outCols) * stl.options.outRows >= INT32_MAX) {
            stl.fault = TooManyPoints();
            return {};
        }
        Result<std::shared_ptr<const PreparedMesh>> mesh =
            planner.Simplified(stl.options, &progress);
        if (!mesh) return mesh.Failure();
        stl.mesh = std::move(mesh.Value());
        key = planner.SimplifiedKey(stl.options);
    }
    const SolidTiling tiling{plan.print.tileCols, plan.print.tileRows};
    Result<std::shared_ptr<const SolidLayout>> solid = planner.Solid(key, *stl.mesh, tiling);
    if (!solid) {
        stl.fault = solid.Failure();
        return {};
    }
    stl.solid = std::move(solid.Value());
    return {};
}

// The web page's glb: the very glb of the same request, plain, coloured by height or textured
// as the user chose and the preview shows it.
void PlanPage(ModelPlan& plan) {
    plan.html = plan.glb;
    plan.pageImage = plan.glbImage;
}

// The 3MF: the STL's solid, and the colour bands of the request's ramp over the area's land.
void PlanThreeMf(Planner& planner, const ModelRequest& request, ModelPlan& plan) {
    plan.threemf = plan.stl;
    if (!request.heightColours) return;
    ColourRamp ramp = request.colourRamp ? *request.colourRamp : DefaultColourRamp();
    const std::optional<Rgb> sea = ramp.noData ? ramp.noData : DefaultColourRamp().noData;
    const auto [low, high] = planner.Land();
    plan.printBands = RampBands(ResolveColourRamp(ramp, low, high), low, high);
    plan.printSeaColour = sea.value_or(Rgb{});
}

// The figures of a solid: its facets and bytes (every tile's), its measures in place, its parts
// and footprint; tiled, each tile's.
void EstimateSolid(const PreparedMesh& mesh, const SolidLayout& solid, const PrintOptions& print,
                   ModelEstimate& estimate) {
    const Result<SolidFrame> frame = MakeSolidFrame(mesh, solid, print);
    if (!frame) {
        estimate.stlFault = frame.Failure();
        return;
    }
    const SolidBox box = MeasureSolid(mesh, solid, frame.Value());
    estimate.printWidthMm = box.Width();
    estimate.printDepthMm = box.Depth();
    estimate.printHeightMm = box.Height();
    const bool tiled = solid.tiles.size() > 1;
    for (const SolidTile& tile : solid.tiles) {
        TileEstimate figures;
        figures.col = tile.col;
        figures.row = tile.row;
        figures.atSea = tile.AtSea();
        if (!figures.atSea) {
            figures.facets = tile.Facets();
            figures.bytes = StlBytes(figures.facets);
            figures.parts = tile.parts;
            const SolidBox tileBox = MeasureSolidTile(mesh, solid, frame.Value(), tile);
            figures.widthMm = tileBox.Width();
            figures.depthMm = tileBox.Depth();
            figures.heightMm = tileBox.Height();
            figures.footprintMm2 = SolidTileFootprint(solid, frame.Value(), tile);
        }
        estimate.stlFacets += figures.facets;
        estimate.stlBytes += figures.bytes;
        estimate.stlParts += figures.parts;
        estimate.stlFootprintMm2 += figures.footprintMm2;
        if (tiled) estimate.stlTiles.push_back(figures);
    }
}

// SameAsInput when path names a file the model is made from; no fault when it names none.
Fault ReplacesASource(const ModelPlan& plan, const std::string& path) {
    for (const std::string& input : plan.inputs) {
        if (SameFile(input, path)) {
            return MakeFault(FaultKind::SameAsInput, "cannot write: it is the input", path, {path});
        }
    }
    const std::pair<const std::string*, const char*> others[] = {
        {&plan.colourRampPath, "colour ramp"},
        {&plan.texturePath, "texture"},
    };
    for (const auto& [source, role] : others) {
        if (!source->empty() && SameFile(*source, path)) {
            return MakeFault(FaultKind::SameAsInput, std::string("cannot write: it is the ") + role,
                             path, {path, role});
        }
    }
    return {};
}

// The GeoTIFF of the plan's area: the grid itself, every point a pixel, no mesh.
Result<WriteReport> WriteRaster(const ModelPlan& plan, const std::string& path,
                                Progress* progress) {
    if (!plan.tif.planned) {
        return MakeFault(FaultKind::CannotWrite,
                         "cannot write: the plan was made without this format", path);
    }
    const TerrainGrid& grid = *plan.tif.grid;
    WriteReport report;
    report.format = OutputFormat::Tif;
    report.path = path;
    report.outCols = grid.cols;
    report.outRows = grid.rows;
    // What the progress counts against: the size when the plan found it, else half the
    // pixels' bytes, about what an elevation raster packs to.
    const uint64_t expected =
        plan.tif.bytes > 0 ? plan.tif.bytes : static_cast<uint64_t>(grid.PointCount()) * 2;
    const Result<uint64_t> written = WriteNewFile(
        path, [&](OutputBuffer& out) { return WriteGeoTiff(out, grid); }, progress, expected);
    if (!written) return written.Failure();
    report.bytes = written.Value();
    return report;
}

// The 3MF package of the plan's solid.
Result<WriteReport> WritePackage(const ModelPlan& plan, const std::string& path,
                                 Progress* progress) {
    const FormatPlan& planned = plan.threemf;
    if (!planned.planned) {
        return MakeFault(FaultKind::CannotWrite,
                         "cannot write: the plan was made without this format", path);
    }
    if (planned.fault) return planned.fault;
    Result<ThreeMfModel> model = PrintPackageModel(plan);
    if (!model) return model.Failure();
    WriteReport report;
    report.format = OutputFormat::ThreeMf;
    report.path = path;
    report.outCols = planned.mesh->outCols;
    report.outRows = planned.mesh->outRows;
    for (const ThreeMfObject& object : model->objects)
        report.triangles += static_cast<int64_t>(object.TriangleCount());
    report.parts = static_cast<int64_t>(model->objects.size());
    report.simplified = plan.simplified;
    if (report.simplified) {
        report.surfaceTriangles = TriangleCount(*planned.mesh);
        report.errorMetres = planned.mesh->errorMetres;
        report.landLeftOut = planned.mesh->landLeftOut;
    }
    // What the progress counts against: the size when the plan found it, else about what a
    // deflated model packs a facet to.
    const uint64_t expected =
        plan.threeMfBytes > 0 ? plan.threeMfBytes : static_cast<uint64_t>(report.triangles) * 16;
    const Result<uint64_t> written = WriteNewFile(
        path, [&](OutputBuffer& out) { return WriteThreeMfPackage(out, model.Value()); }, progress,
        expected);
    if (!written) return written.Failure();
    // A size found from a sample may lie above the package's: the write is done all the same.
    if (progress) progress->Advance(1.0);
    report.bytes = written.Value();
    return report;
}

}  // namespace

std::string TileFilePath(const std::string& path, int32_t col, int32_t row) {
    const std::size_t nameStart = FileNameStart(path);
    const std::size_t dot = path.rfind('.');
    const std::size_t end = dot != std::string::npos && dot > nameStart ? dot : path.size();
    return path.substr(0, end) + "-" + std::to_string(col + 1) + "-" + std::to_string(row + 1) +
           path.substr(end);
}

bool GlbWantsRamp(const OutputOptions& options) {
    return options.heightColours || (options.writeTexCoords && options.hypsometric &&
                                     !IsUsableTextureName(options.textureName));
}

const FormatPlan& ModelPlan::Of(OutputFormat format) const {
    switch (format) {
        case OutputFormat::Vrml:
            break;
        case OutputFormat::Glb:
            return glb;
        case OutputFormat::Stl:
            return stl;
        case OutputFormat::ThreeMf:
            return threemf;
        case OutputFormat::Html:
            return html;
        case OutputFormat::Tif:
            break;  // not a model format: RasterPlan
    }
    return vrml;
}

Result<ModelPlan> PlanModel(std::shared_ptr<const TerrainGrid> grid, const ModelRequest& request,
                            FormatSet formats, SurfaceCache* cache, Progress* progress) {
    ProgressSpan whole(progress, 0.0, 1.0);
    if (!whole.Advance(0.0)) return CancelledFault();
    if (!grid || !grid->usable || !grid->heights) {
        return MakeFault(FaultKind::CannotWrite, "cannot write: no grid is loaded");
    }
    const Result<GridArea> area = ResolveArea(*grid, request.area);
    if (!area) return area.Failure();
    ModelPlan plan;
    plan.grid = grid;
    plan.area = area.Value();
    plan.options = RequestOptions(request, plan.area);
    plan.print = request.print;
    plan.inputs = request.inputs;
    plan.colourRampPath = request.colourRampPath;
    plan.texturePath = request.texturePath;
    Planner planner(grid, plan.area, cache);
    if (Fault fault = planner.TakeArea()) return fault;

    // A simplified glb or solid starts from every point of the area unless the size was
    // chosen; the VRML file is the uniform grid of the output size either way.
    plan.title = ModelTitle(*grid);
    plan.attribution = SourceAttribution(*grid);
    // The 3MF prints the STL's solid; the page carries a glb.
    const bool wantsStl = formats.Has(OutputFormat::Stl) || formats.Has(OutputFormat::ThreeMf);
    const bool wantsGlb = formats.Has(OutputFormat::Glb) || formats.Has(OutputFormat::Html);
    const bool glbOrStl = wantsGlb || wantsStl;
    plan.simplified = plan.options.Simplifies();
    OutputOptions simplifiedOptions = plan.options;
    if (!request.sizeChosen) {
        simplifiedOptions.outCols = plan.area.cols;
        simplifiedOptions.outRows = plan.area.rows;
    }
    if (plan.simplified) {
        plan.simplifiedCols = simplifiedOptions.outCols;
        plan.simplifiedRows = simplifiedOptions.outRows;
    }
    if (formats.Has(OutputFormat::Vrml)) {
        plan.vrml.planned = true;
        plan.vrml.options = plan.options;
        if (static_cast<int64_t>(plan.options.outCols) * plan.options.outRows > kMaxVrmlVertices) {
            plan.vrml.fault =
                MakeFault(FaultKind::TooLarge, "cannot write: the model is too large for VRML");
        } else {
            plan.vrml.mesh = planner.Uniform(plan.options);
        }
    }
    if (!whole.Advance(0.05)) return CancelledFault();
    // The simplification is the glb's and the solid's both: whichever is planned first makes it.
    ProgressSpan glbPart = whole.Part(0.05, 1.0);
    ProgressSpan stlPart = whole.Part(0.05, 1.0);
    if (wantsGlb) {
        if (Fault fault = PlanGlb(planner, request, plan, simplifiedOptions, glbPart)) return fault;
    }
    if (wantsStl) {
        if (Fault fault = PlanStl(planner, plan, simplifiedOptions, stlPart)) return fault;
    }
    if (formats.Has(OutputFormat::Html)) {
        PlanPage(plan);
    }
    if (formats.Has(OutputFormat::ThreeMf)) {
        PlanThreeMf(planner, request, plan);
        if (formats.IsAll() && !plan.threemf.fault) {
            const Result<uint64_t> bytes =
                PrintPackageBytes(plan, request.exactPackageBytes, &plan.threeMfBytesExact);
            if (bytes)
                plan.threeMfBytes = bytes.Value();
            else if (bytes.Failure().kind == FaultKind::NotEnoughMemory)
                return bytes.Failure();
            else
                plan.threemf.fault = bytes.Failure();
        }
    }
    if (formats.Has(OutputFormat::Tif)) {
        plan.tif.planned = true;
        plan.tif.grid = planner.SharedPart();
        // Only the figures tell its size: a plan to write it would compress it twice.
        if (formats.IsAll()) {
            std::tie(plan.tif.bytes, plan.tif.bytesExact) =
                planner.RasterBytes(request.exactRasterBytes);
        }
    }
    if (glbOrStl && !whole.Advance(1.0)) return CancelledFault();
    return plan;
}

ModelEstimate EstimateModel(const ModelPlan& plan) {
    ModelEstimate estimate;
    const Fault notPlanned =
        MakeFault(FaultKind::CannotWrite, "cannot write: the plan was made without this format");
    const FormatPlan& vrml = plan.vrml;
    estimate.outCols = plan.options.outCols;
    estimate.outRows = plan.options.outRows;
    if (vrml.mesh) {
        estimate.outCols = vrml.mesh->outCols;
        estimate.outRows = vrml.mesh->outRows;
        estimate.triangles = TriangleCount(*vrml.mesh);
    }
    if (!vrml.planned) {
        estimate.vrmlFault = notPlanned;
    } else if (vrml.fault) {
        estimate.vrmlFault = vrml.fault;
    } else {
        estimate.vrmlBytes = VrmlDocumentBytes(*vrml.mesh, vrml.options);
    }

    const FormatPlan& glb = plan.glb;
    if (!glb.planned) {
        estimate.glbFault = notPlanned;
    } else if (glb.fault) {
        estimate.glbFault = glb.fault;
    } else {
        const Result<uint64_t> bytes =
            GlbDocumentBytes(*glb.mesh, glb.options, plan.glbImage.get());
        if (bytes)
            estimate.glbBytes = bytes.Value();
        else
            estimate.glbFault = bytes.Failure();
    }
    if (plan.simplified) {
        // The points it is made from, the same whether or not the surface could be made.
        estimate.simplifiedCols = plan.simplifiedCols;
        estimate.simplifiedRows = plan.simplifiedRows;
    }
    if (plan.simplified && glb.mesh) {
        estimate.simplifiedTriangles = TriangleCount(*glb.mesh);
        estimate.errorMetres = glb.mesh->errorMetres;
        estimate.landLeftOut = glb.mesh->landLeftOut;
    }

    const FormatPlan& stl = plan.stl;
    if (!stl.planned) {
        estimate.stlFault = notPlanned;
    } else if (stl.fault) {
        estimate.stlFault = stl.fault;
    } else {
        EstimateSolid(*stl.mesh, *stl.solid, plan.print, estimate);
    }

    const FormatPlan& threemf = plan.threemf;
    if (!threemf.planned) {
        estimate.threeMfFault = notPlanned;
    } else if (threemf.fault) {
        estimate.threeMfFault = threemf.fault;
    } else if (!estimate.stlFault && plan.threeMfBytes == 0) {
        estimate.threeMfFault = notPlanned;  // a plan to write it: its size is not found
    } else {
        estimate.threeMfFault = estimate.stlFault;
        estimate.threeMfBytes = estimate.stlFault ? 0 : plan.threeMfBytes;
        estimate.threeMfBytesExact = plan.threeMfBytesExact;
    }

    const FormatPlan& html = plan.html;
    if (!html.planned) {
        estimate.htmlFault = notPlanned;
    } else if (html.fault) {
        estimate.htmlFault = html.fault;
    } else {
        const Result<uint64_t> bytes =
            GlbDocumentBytes(*html.mesh, html.options, plan.pageImage.get());
        if (bytes) {
            estimate.htmlBytes =
                PageBytes(PageTextOf(plan), PageLookOf(html.options), bytes.Value());
        } else {
            estimate.htmlFault = bytes.Failure();
        }
    }

    if (!plan.tif.planned) {
        estimate.tifFault = notPlanned;
    } else {
        estimate.tifBytes = plan.tif.bytes;
        estimate.tifBytesExact = plan.tif.bytesExact;
        estimate.rasterCols = plan.tif.grid->cols;
        estimate.rasterRows = plan.tif.grid->rows;
    }

    if (!vrml.mesh || vrml.mesh->Empty()) return estimate;
    const PreparedMesh& mesh = *vrml.mesh;
    estimate.widthKm = (mesh.GridCol(mesh.outCols - 1) - mesh.GridCol(0)) * mesh.cellSizeX * 0.001;
    estimate.depthKm = (mesh.GridRow(mesh.outRows - 1) - mesh.GridRow(0)) * mesh.cellSizeY * 0.001;
    const std::size_t vertices = mesh.vertices.size();
    bool any = false;
    for (std::size_t k = 0; k < vertices; ++k) {
        if (mesh.WithoutData(k)) continue;
        const double metres = mesh.vertices[k].y * 1000.0;
        if (!any || metres < estimate.lowestMetres) estimate.lowestMetres = metres;
        if (!any || metres > estimate.highestMetres) estimate.highestMetres = metres;
        any = true;
    }
    estimate.everyPointWithoutData = !any;
    const double areaPoints = static_cast<double>(plan.area.cols) * plan.area.rows;
    if (plan.grid && areaPoints > 0) {
        estimate.withoutDataShare =
            static_cast<double>(CountWithoutData(*plan.grid, plan.area)) / areaPoints;
    }
    return estimate;
}

namespace {

// The tiles of a solid, each to its own file (those wholly at sea left out), one after another;
// the progress shared by their sizes.
Result<WriteReport> WriteTiles(const ModelPlan& plan, const std::string& path,
                               const SolidFrame& frame, WriteReport report, Progress* progress) {
    const FormatPlan& stl = plan.stl;
    const SolidLayout& solid = *stl.solid;
    uint64_t total = 0;
    for (const SolidTile& tile : solid.tiles) {
        WriteReport::Tile written;
        written.col = tile.col;
        written.row = tile.row;
        if (!tile.AtSea()) {
            written.path = TileFilePath(path, tile.col, tile.row);
            written.facets = tile.Facets();
            written.bytes = StlBytes(written.facets);
            if (Fault fault = ReplacesASource(plan, written.path)) return fault;
        }
        total += written.bytes;
        report.tiles.push_back(std::move(written));
    }
    ProgressSpan whole(progress, 0.0, 1.0);
    uint64_t done = 0;
    for (std::size_t k = 0; k < solid.tiles.size(); ++k) {
        const WriteReport::Tile& tile = report.tiles[k];
        if (tile.path.empty()) continue;
        const double from = total > 0 ? static_cast<double>(done) / total : 0.0;
        done += tile.bytes;
        const double to = total > 0 ? static_cast<double>(done) / total : 1.0;
        ProgressSpan part = whole.Part(from, to);
        const Result<uint64_t> written = WriteNewFile(
            tile.path,
            [&](OutputBuffer& out) -> Fault {
                WriteStlTile(out, *stl.mesh, solid, frame, solid.tiles[k]);
                return {};
            },
            progress ? &part : nullptr, tile.bytes);
        if (!written) return written.Failure();
        report.bytes += written.Value();
        report.triangles += tile.facets;
    }
    return report;
}

}  // namespace

Result<WriteReport> WriteModel(const ModelPlan& plan, OutputFormat format, const std::string& path,
                               Progress* progress) {
    if (Fault fault = ReplacesASource(plan, path)) return fault;
    if (format == OutputFormat::Tif) return WriteRaster(plan, path, progress);
    if (format == OutputFormat::ThreeMf) return WritePackage(plan, path, progress);
    const FormatPlan& planned = plan.Of(format);
    if (!planned.planned) {
        return MakeFault(FaultKind::CannotWrite,
                         "cannot write: the plan was made without this format", path);
    }
    if (planned.fault) return planned.fault;
    const PreparedMesh& mesh = *planned.mesh;
    const GlbImage* image = format == OutputFormat::Glb    ? plan.glbImage.get()
                            : format == OutputFormat::Html ? plan.pageImage.get()
                                                           : nullptr;
    // The report and the size the progress counts against are made before the write: once
    // the file is in place, a lack of memory could no longer leave the destination as it was.
    WriteReport report;
    report.format = format;
    report.path = path;
    report.outCols = mesh.outCols;
    report.outRows = mesh.outRows;
    report.simplified = plan.simplified && format != OutputFormat::Vrml;
    if (report.simplified) {
        report.surfaceTriangles = TriangleCount(mesh);
        report.errorMetres = mesh.errorMetres;
        report.landLeftOut = mesh.landLeftOut;
    }
    if (format == OutputFormat::Glb || format == OutputFormat::Html)
        report.unreadTexture = plan.unreadTexture;
    // The page's glb is made before the page: its bytes go into the page encoded.
    std::string pageGlb;
    if (format == OutputFormat::Html) {
        OutputBuffer glbOut(pageGlb);
        if (Fault fault = WriteGlbDocument(glbOut, mesh, planned.options, image)) return fault;
        glbOut.Flush();
    }
    const PageText pageText = PageTextOf(plan);
    const PageLook pageLook = PageLookOf(planned.options);
    std::optional<SolidFrame> frame;
    if (format == OutputFormat::Stl) {
        Result<SolidFrame> made = MakeSolidFrame(mesh, *planned.solid, plan.print);
        if (!made) return made.Failure();
        frame = std::move(made.Value());
        report.parts = planned.solid->Parts();
        if (planned.solid->tiles.size() > 1) {
            return WriteTiles(plan, path, *frame, std::move(report), progress);
        }
        report.triangles = planned.solid->tiles.front().Facets();
    } else {
        report.triangles = TriangleCount(mesh);
    }
    uint64_t expected = 0;
    if (progress) {
        switch (format) {
            case OutputFormat::Vrml:
                expected = VrmlDocumentBytes(mesh, planned.options);
                break;
            case OutputFormat::Glb: {
                const Result<uint64_t> bytes = GlbDocumentBytes(mesh, planned.options, image);
                expected = bytes ? bytes.Value() : 0;
                break;
            }
            case OutputFormat::Stl:
                expected = StlBytes(report.triangles);
                break;
            case OutputFormat::Html:
                expected = PageBytes(pageText, pageLook, pageGlb.size());
                break;
            case OutputFormat::Tif:
            case OutputFormat::ThreeMf:
                break;
        }
    }
    const Result<uint64_t> written = WriteNewFile(
        path,
        [&](OutputBuffer& out) -> Fault {
            Fault fault;
            switch (format) {
                case OutputFormat::Vrml:
                    WriteVrmlDocument(out, mesh, planned.options);
                    break;
                case OutputFormat::Glb:
                    fault = WriteGlbDocument(out, mesh, planned.options, image);
                    break;
                case OutputFormat::Stl:
                    WriteStlTile(out, mesh, *planned.solid, *frame, planned.solid->tiles.front());
                    break;
                case OutputFormat::Html:
                    WritePage(out, pageText, pageLook, pageGlb);
                    break;
                case OutputFormat::Tif:
                case OutputFormat::ThreeMf:
                    break;
            }
            return fault;
        },
        progress, expected);
    if (!written) return written.Failure();
    report.bytes = written.Value();
    return report;
}
