#include "Conversion.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <utility>

#include "GlbWriter.h"
#include "MeshCode.h"
#include "NewFile.h"
#include "PathSyntax.h"
#include "PrepareMesh.h"
#include "PrepareSimplifiedMesh.h"
#include "PrintableText.h"
#include "RampFile.h"
#include "RampImage.h"
#include "SettingsText.h"
#include "StlWriter.h"
#include "TerrainInput.h"
#include "TextureImage.h"
#include "Triangles.h"
#include "VrmlSize.h"
#include "VrmlWriter.h"

namespace {

// The most vertices a VRML coordIndex (32-bit) can address.
constexpr int64_t kMaxVrmlVertices = INT32_MAX;

// The glb's image: read from where the request says, before the output file is created. A
// lack of memory ends the write as any other does; any other fault is the image's own.
Result<GlbImage> ReadGlbImage(const ModelRequest& request) {
    const std::string path =
        request.texturePath.empty()
            ? request.path.substr(0, FileNameStart(request.path)) + request.options.textureName
            : request.texturePath;
    Result<EmbeddedImage> image = ReadTextureImage(path);
    if (!image) {
        if (image.Failure().kind == FaultKind::NotEnoughMemory) throw std::bad_alloc();
        return image.Failure();
    }
    return GlbImage{std::move(image->bytes), image->mimeType};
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

// The height ramp as the glb's texture: the request's ramp (or the default) spread over the
// grid's land, laid along the grid's height tint.
GlbImage HeightRampImage(const TerrainGrid& grid, const ModelRequest& request) {
    ColourRamp ramp = request.colourRamp ? *request.colourRamp : DefaultColourRamp();
    if (!ramp.noData) ramp.noData = DefaultColourRamp().noData;
    const auto [low, high] = LandRange(grid);
    const HeightTint tint = GridHeightTint(grid);
    GlbImage image;
    image.bytes = RampPng(RampTexels(ResolveColourRamp(ramp, low, high), tint.lo, tint.scale));
    image.mimeType = "image/png";
    image.heightRamp = true;
    return image;
}

Fault Encode(OutputBuffer& out, const PreparedMesh& mesh, const ModelRequest& request,
             const OutputOptions& options, const GlbImage* image) {
    switch (request.format) {
        case OutputFormat::Vrml:
            WriteVrmlDocument(out, mesh, options);
            return {};
        case OutputFormat::Glb:
            if (!WriteGlbDocument(out, mesh, options, image)) {
                return MakeFault(FaultKind::TooLarge,
                                 "cannot write: the model is too large for a glb file",
                                 request.path);
            }
            return {};
        case OutputFormat::Stl:
            if (!WriteStlDocument(out, mesh, request.print)) {
                return MakeFault(FaultKind::NoExtent,
                                 "cannot make a solid: the grid has no horizontal extent (equal "
                                 "corner latitudes, or fewer than two rows or columns)");
            }
            return {};
    }
    return {};
}

Fault NoGrid(const ModelRequest& request) {
    return MakeFault(FaultKind::CannotWrite, "cannot write: no grid is loaded", request.path);
}

// The grid a request's model is made of: grid itself, or the grid of the request's area,
// which part then holds. The part's heights are a copy of the area's alone; an area of the
// whole grid is the grid itself (its crop would equal it), so it copies nothing.
Result<const TerrainGrid*> ModelGrid(const TerrainGrid& grid, const ModelRequest& request,
                                     std::optional<TerrainGrid>& part) {
    if (!request.area) return &grid;
    const GridArea& area = *request.area;
    if (area.firstRow == 0 && area.firstCol == 0 && area.rows == grid.rows &&
        area.cols == grid.cols) {
        return &grid;
    }
    Result<TerrainGrid> cropped = CropGrid(grid, area);
    if (!cropped) {
        cropped.Failure().path = request.path;
        return cropped.Failure();
    }
    part = std::move(cropped.Value());
    return &*part;
}

// The options a simplified glb or solid of grid (the area's) starts from: options, on every
// point of grid when request asks for that.
OutputOptions SimplifiedOptions(const TerrainGrid& grid, const ModelRequest& request,
                                OutputOptions options) {
    if (request.simplifyEveryPoint) {
        options.outCols = grid.cols;
        options.outRows = grid.rows;
    }
    return options;
}

// WriteModel without its catch of a lack of memory.
Result<WriteReport> WriteChecked(const TerrainGrid& whole, const ModelRequest& request) {
    for (const std::string& input : request.inputs) {
        if (SameFile(input, request.path)) {
            return MakeFault(FaultKind::SameAsInput, "cannot write: it is the input", request.path,
                             {request.path});
        }
    }
    OutputOptions options = request.options;
    if (!whole.usable || !whole.heights) return NoGrid(request);
    if (request.format == OutputFormat::Vrml && options.outCols > 0 && options.outRows > 0 &&
        static_cast<int64_t>(options.outCols) * options.outRows > kMaxVrmlVertices) {
        return MakeFault(FaultKind::TooLarge, "cannot write: the model is too large for VRML",
                         request.path);
    }
    std::optional<TerrainGrid> part;
    const Result<const TerrainGrid*> modelGrid = ModelGrid(whole, request, part);
    if (!modelGrid) return modelGrid.Failure();
    const TerrainGrid& grid = *modelGrid.Value();
    // The VRML file is always the uniform grid; a solid keeps its sea.
    const bool simplified = request.format != OutputFormat::Vrml && options.Simplifies();
    if (simplified) options = SimplifiedOptions(grid, request, options);
    if (simplified && request.format == OutputFormat::Stl) options.writeSea = true;
    if (simplified && static_cast<int64_t>(options.outCols) * options.outRows >= INT32_MAX) {
        return MakeFault(FaultKind::TooLarge, "cannot write: too many points to simplify",
                         request.path);
    }
    WriteReport report;
    report.format = request.format;
    report.path = request.path;
    std::optional<GlbImage> image;
    if (request.format == OutputFormat::Glb && GlbWantsRamp(options)) {
        options.writeTexCoords = true;
        options.hypsometric = true;
        image = HeightRampImage(grid, request);
    } else if (request.format == OutputFormat::Glb && GlbWantsImage(options)) {
        Result<GlbImage> read = ReadGlbImage(request);
        if (read)
            image = std::move(read.Value());
        else if (request.textureRequired)
            return read.Failure();
        else
            report.unreadTexture = options.textureName;
    }
    const PreparedMesh mesh =
        simplified ? PrepareSimplifiedMesh(grid, options) : PrepareMesh(grid, options);
    // The report is made before the write: once the file is in place, a lack of memory could
    // no longer leave the destination as it was.
    report.outCols = mesh.outCols;
    report.outRows = mesh.outRows;
    report.triangles =
        request.format == OutputFormat::Stl ? StlFacetCount(mesh) : TriangleCount(mesh);
    report.simplified = simplified;
    if (simplified) {
        report.surfaceTriangles = TriangleCount(mesh);
        report.errorMetres = mesh.errorMetres;
    }
    const Result<uint64_t> written = WriteNewFile(request.path, [&](OutputBuffer& out) {
        return Encode(out, mesh, request, options, image ? &*image : nullptr);
    });
    if (!written) return written.Failure();
    report.bytes = written.Value();
    return report;
}

// EstimateModel without its catch of a lack of memory.
Result<ModelEstimate> EstimateChecked(const TerrainGrid& whole, const ModelRequest& request,
                                      PreparedMesh* simplifiedSurface) {
    if (!whole.usable || !whole.heights) return NoGrid(request);
    std::optional<TerrainGrid> part;
    const Result<const TerrainGrid*> modelGrid = ModelGrid(whole, request, part);
    if (!modelGrid) return modelGrid.Failure();
    const TerrainGrid& grid = *modelGrid.Value();
    const OutputOptions& options = request.options;
    const PreparedMesh mesh = PrepareMesh(grid, options);
    ModelEstimate estimate;
    estimate.outCols = mesh.outCols;
    estimate.outRows = mesh.outRows;
    estimate.triangles = TriangleCount(mesh);
    if (static_cast<int64_t>(options.outCols) * options.outRows <= kMaxVrmlVertices)
        estimate.vrmlBytes = VrmlDocumentBytes(mesh, options);
    OutputOptions glbOptions = options;
    std::optional<GlbImage> image;
    bool glbWritable = true;
    if (GlbWantsRamp(glbOptions)) {
        glbOptions.writeTexCoords = true;
        glbOptions.hypsometric = true;
        image = HeightRampImage(grid, request);
    } else if (GlbWantsImage(glbOptions)) {
        Result<GlbImage> read = ReadGlbImage(request);
        if (read)
            image = std::move(read.Value());
        else
            glbWritable = !request.textureRequired;  // WriteModel would refuse the glb
    }
    // A simplified glb and solid are simplified here as they will be: the glb without its sea
    // when the sea is left out, the solid always with it.
    std::optional<PreparedMesh> glbMesh, stlMesh;
    const OutputOptions simplifiedOptions = SimplifiedOptions(grid, request, glbOptions);
    if (options.Simplifies() &&
        static_cast<int64_t>(simplifiedOptions.outCols) * simplifiedOptions.outRows < INT32_MAX) {
        glbMesh.emplace(PrepareSimplifiedMesh(grid, simplifiedOptions));
        estimate.simplifiedCols = glbMesh->outCols;
        estimate.simplifiedRows = glbMesh->outRows;
        estimate.simplifiedTriangles = TriangleCount(*glbMesh);
        estimate.errorMetres = glbMesh->errorMetres;
        if (!options.writeSea) {
            OutputOptions stlOptions = SimplifiedOptions(grid, request, options);
            stlOptions.writeSea = true;
            stlMesh.emplace(PrepareSimplifiedMesh(grid, stlOptions));
        }
    }
    const PreparedMesh& glb = glbMesh ? *glbMesh : mesh;
    const PreparedMesh& stl = stlMesh ? *stlMesh : glb;
    if (glbWritable)
        estimate.glbBytes = GlbDocumentBytes(glb, glbOptions, image ? &*image : nullptr);
    StlSolidSize solid;
    if (MeasureStlSolid(stl, request.print, solid)) {
        estimate.stlFacets = StlFacetCount(stl);
        estimate.stlBytes = 84 + 50 * static_cast<uint64_t>(estimate.stlFacets);
        estimate.printWidthMm = solid.widthMm;
        estimate.printDepthMm = solid.depthMm;
        estimate.printHeightMm = solid.heightMm;
    }
    if (simplifiedSurface && glbMesh) *simplifiedSurface = std::move(*glbMesh);
    if (mesh.Empty()) return estimate;
    estimate.widthKm = (mesh.GridCol(mesh.outCols - 1) - mesh.GridCol(0)) * mesh.cellSizeX * 0.001;
    estimate.depthKm = (mesh.GridRow(mesh.outRows - 1) - mesh.GridRow(0)) * mesh.cellSizeY * 0.001;
    estimate.lowestMetres = estimate.highestMetres = mesh.vertices[0].y * 1000.0;
    for (const GridVertex& v : mesh.vertices) {
        const double metres = v.y * 1000.0;
        if (metres < estimate.lowestMetres) estimate.lowestMetres = metres;
        if (metres > estimate.highestMetres) estimate.highestMetres = metres;
    }
    return estimate;
}

}  // namespace

Result<TerrainGrid> LoadTerrain(const std::vector<std::string>& paths, const LoadOptions& options,
                                LoadProgress* progress) {
    return LoadTerrainInputs(paths, options, progress);
}

Result<GridArea> AreaOfMeshCode(const TerrainGrid& grid, std::string_view code) {
    MeshBounds mesh{};
    if (!MeshCodeBounds(code, mesh)) {
        return MakeFault(FaultKind::BadArea,
                         "\"" + PrintableText(code) + "\" is not a mesh code (4, 6 or 8 digits)");
    }
    return AreaOfSeconds(grid, static_cast<double>(mesh.south), static_cast<double>(mesh.west),
                         static_cast<double>(mesh.north), static_cast<double>(mesh.east));
}

Result<ModelEstimate> EstimateModel(const TerrainGrid& grid, const ModelRequest& request,
                                    PreparedMesh* simplifiedSurface) {
    try {
        return EstimateChecked(grid, request, simplifiedSurface);
    } catch (const std::bad_alloc&) {
        return MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
    }
}

bool GlbWantsRamp(const OutputOptions& options) {
    return options.heightColours || (options.writeTexCoords && options.hypsometric &&
                                     !IsUsableTextureName(options.textureName));
}

Result<ColourRamp> LoadColourRamp(const std::string& path) {
    constexpr std::streamsize kMaxBytes = 1 << 20;
    std::filesystem::path name;
    try {
        name = std::filesystem::u8path(path);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return MakeFault(FaultKind::CannotOpen, "cannot open: not a UTF-8 name", path);
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) return MakeFault(FaultKind::CannotOpen, "cannot open: no such readable file", path);
    std::string text(static_cast<std::size_t>(kMaxBytes) + 1, '\0');
    in.read(&text[0], kMaxBytes + 1);
    if (in.bad()) return MakeFault(FaultKind::CannotRead, "cannot read the colour ramp", path);
    if (in.gcount() > kMaxBytes) {
        return MakeFault(FaultKind::TooLarge, "a colour ramp file is at most 1 MiB", path);
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    Result<ColourRamp> ramp = ParseColourRamp(text);
    if (!ramp) {
        Fault fault = ramp.Failure();
        fault.path = path;
        return fault;
    }
    return ramp;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    try {
        // The file system's own identity, not the device and inode numbers, which Windows
        // leaves 0.
        return std::filesystem::equivalent(std::filesystem::u8path(a), std::filesystem::u8path(b),
                                           ec);
    } catch (const std::bad_alloc&) {
        // Not knowing is not "no": the caller must not write over a file that may be the input.
        throw;
    } catch (const std::exception&) {  // not UTF-8: neither name can be the other
        return false;
    }
}

Result<WriteReport> WriteModel(const TerrainGrid& grid, const ModelRequest& request) {
    // A lack of memory anywhere, the checks and the report included, is one fault.
    try {
        return WriteChecked(grid, request);
    } catch (const std::bad_alloc&) {
        return MakeFault(FaultKind::NotEnoughMemory, "cannot write: not enough memory",
                         request.path);
    }
}
