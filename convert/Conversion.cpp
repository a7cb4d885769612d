#include "Conversion.h"

#include <filesystem>
#include <new>
#include <optional>

#include "GlbWriter.h"
#include "NewFile.h"
#include "PathSyntax.h"
#include "PrepareMesh.h"
#include "StlWriter.h"
#include "TerrainInput.h"
#include "TextureImage.h"
#include "Triangles.h"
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

Fault Encode(OutputBuffer& out, const PreparedMesh& mesh, const ModelRequest& request,
             const GlbImage* image) {
    switch (request.format) {
        case OutputFormat::Vrml:
            WriteVrmlDocument(out, mesh, request.options);
            return {};
        case OutputFormat::Glb:
            if (!WriteGlbDocument(out, mesh, request.options, image)) {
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
    const OutputOptions& options = request.options;
    if (!grid.usable || !grid.heights) {
        return MakeFault(FaultKind::CannotWrite, "cannot write: no grid is loaded", request.path);
    }
    if (request.format == OutputFormat::Vrml && options.outCols > 0 && options.outRows > 0 &&
        static_cast<int64_t>(options.outCols) * options.outRows > kMaxVrmlVertices) {
        return MakeFault(FaultKind::TooLarge, "cannot write: the model is too large for VRML",
                         request.path);
    }
    WriteReport report;
    report.format = request.format;
    report.path = request.path;
    std::optional<GlbImage> image;
    if (request.format == OutputFormat::Glb && GlbWantsImage(options)) {
        Result<GlbImage> read = ReadGlbImage(request);
        if (read)
            image = std::move(read.Value());
        else if (request.textureRequired)
            return read.Failure();
        else
            report.unreadTexture = options.textureName;
    }
    const PreparedMesh mesh = PrepareMesh(grid, options);
    const Result<uint64_t> written = WriteNewFile(request.path, [&](OutputBuffer& out) {
        return Encode(out, mesh, request, image ? &*image : nullptr);
    });
    if (!written) return written.Failure();
    report.bytes = written.Value();
    report.outCols = mesh.outCols;
    report.outRows = mesh.outRows;
    report.triangles =
        request.format == OutputFormat::Stl ? StlFacetCount(mesh) : TriangleCount(mesh);
    return report;
}

}  // namespace

Result<TerrainGrid> LoadTerrain(const std::vector<std::string>& paths, const LoadOptions& options) {
    return LoadTerrainInputs(paths, options);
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
