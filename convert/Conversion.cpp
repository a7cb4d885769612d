#include "Conversion.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <utility>

#include "GlbWriter.h"
#include "NewFile.h"
#include "PathSyntax.h"
#include "PrepareMesh.h"
#include "PrepareSimplifiedMesh.h"
#include "RampFile.h"
#include "RampImage.h"
#include "SettingsText.h"
#include "StlWriter.h"
#include "TerrainInput.h"
#include "TextureImage.h"
#include "Triangles.h"
#include "VrmlWriter.h"

namespace {

// The most vertices a VRML coordIndex (32-bit) can address.
constexpr int64_t kMaxVrmlVertices = INT32_MAX;

// The glb's image: read from where the request says, before the output file is created. A
// texture that cannot be read leaves the model referring to it by name; a lack of memory
// ends the write as any other does.
std::optional<GlbImage> ReadGlbImage(const ModelRequest& request) {
    const std::string path =
        request.texturePath.empty()
            ? request.path.substr(0, FileNameStart(request.path)) + request.options.textureName
            : request.texturePath;
    Result<EmbeddedImage> image = ReadTextureImage(path);
    if (!image) {
        if (image.Failure().kind == FaultKind::NotEnoughMemory) throw std::bad_alloc();
        return std::nullopt;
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

// WriteModel without its catch of a lack of memory.
Result<WriteReport> WriteChecked(const TerrainGrid& grid, const ModelRequest& request) {
    for (const std::string& input : request.inputs) {
        if (SameFile(input, request.path)) {
            return MakeFault(FaultKind::SameAsInput, "cannot write: it is the input", request.path,
                             {request.path});
        }
    }
    OutputOptions options = request.options;
    if (!grid.usable || !grid.heights) {
        return MakeFault(FaultKind::CannotWrite, "cannot write: no grid is loaded", request.path);
    }
    if (request.format == OutputFormat::Vrml && options.outCols > 0 && options.outRows > 0 &&
        static_cast<int64_t>(options.outCols) * options.outRows > kMaxVrmlVertices) {
        return MakeFault(FaultKind::TooLarge, "cannot write: the model is too large for VRML",
                         request.path);
    }
    // The VRML file is always the uniform grid; a solid keeps its sea.
    const bool simplified = request.format != OutputFormat::Vrml && options.Simplifies();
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
        image = ReadGlbImage(request);
        if (!image) report.unreadTexture = options.textureName;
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

}  // namespace

Result<TerrainGrid> LoadTerrain(const std::vector<std::string>& paths, const LoadOptions& options) {
    return LoadTerrainInputs(paths, options);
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
