#include "VrmlWriter.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <optional>

#include "FaceLists.h"
#include "FileReplacement.h"
#include "NumberFormat.h"
#include "SettingsText.h"
#include "TerrainGrid.h"
#include "VertexLists.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

bool GridUsable() {
    return terrainGrid.loaded != 0 && terrainGrid.vertices != nullptr && terrainGrid.cols > 0 &&
           terrainGrid.rows > 0;
}

// "%4.3f" of each value, separated by single blanks, then "\n".
void AppendFixedLine(OutputBuffer& out, const char* label, const double* values, int count) {
    out.Append(label);
    char* p = out.Reserve(3 * kMaxFixedLength + 4);
    for (int i = 0; i < count; ++i) {
        if (i > 0) *p++ = ' ';
        p = FormatFixed(p, values[i], 4, 3);
    }
    *p++ = '\n';
    out.Commit(p);
}

void WriteLight(OutputBuffer& out, const OutputOptions& options) {
    out.Append("DirectionalLight {\n\ton TRUE\n");
    const double intensity = options.intensity * 0.01;
    AppendFixedLine(out, "\tintensity ", &intensity, 1);
    out.Append("\tcolor 1 1 1\n");
    // The direction the light travels in the model's frame (y up, z as written): from the
    // azimuth and altitude where it comes from, straight down at altitude 90.
    const double azimuth = options.azimuth * kRadiansPerDegree;
    const double altitude = options.altitude * kRadiansPerDegree;
    const double direction[3] = {-std::sin(azimuth) * std::cos(altitude), -std::sin(altitude),
                                 std::cos(azimuth) * std::cos(altitude)};
    AppendFixedLine(out, "\tdirection ", direction, 3);
    out.Append("}\n");
}

}  // namespace

std::string EscapeVrmlString(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

void WriteVrmlDocument(OutputBuffer& out, const OutputOptions& options) {
    // The working memory is taken before anything is written, so that its failure leaves
    // nothing half-written.
    const SampledGrid grid(options.outCols, options.outRows);
    std::optional<LandMask> mask;
    if (!options.writeSea) mask.emplace(grid);

    out.Append("#VRML V1.0 ascii\n\n");
    if (options.intensity != 0) WriteLight(out, options);
    out.Append("Separator {\n\tMaterial {\n\t\tdiffuseColor 1 1 1\n\t}\n");
    if (IsUsableTextureName(options.textureName)) {
        out.Append("\tTexture2 {\n\t\tfilename \"");
        out.Append(EscapeVrmlString(options.textureName));
        out.Append("\"\n\t}\n");
    }
    out.Append("\tCoordinate3 {\n\tpoint [\n");
    WritePointList(out, options.outCols, options.outRows, options.exaggeration);
    out.Append("\t]\n\t}\n");
    if (options.writeTexCoords) {
        out.Append("\tTextureCoordinate2 {\n\tpoint [\n");
        WriteTextureCoordinateList(out, options.outCols, options.outRows, options.hypsometric);
        out.Append("\t]\n\t}\n");
    }
    if (options.writeNormals) {
        out.Append("\tNormal {\n\tvector [\n");
        WriteNormalList(out, options.outCols, options.outRows);
        out.Append("\t]\n\t}\n");
    }
    out.Append("\tIndexedFaceSet {\n\tcoordIndex [\n");
    if (options.writeSea) {
        WriteAllFaces(out, options.outCols, options.outRows);
    } else {
        WriteLandFaces(out, grid, *mask);
    }
    out.Append("\t]\n\t}\n}\n");
}

bool WriteVrmlFile(const std::string& path, const OutputOptions& options) {
    return !TryWriteVrmlFile(path, options);
}

std::error_code TryWriteVrmlFile(const std::string& path, const OutputOptions& options) {
    if (!GridUsable()) return std::make_error_code(std::errc::invalid_argument);
    // coordIndex values are 32-bit; a larger output could not be addressed.
    if (options.outCols > 0 && options.outRows > 0 &&
        static_cast<int64_t>(options.outCols) * options.outRows > INT32_MAX) {
        return std::make_error_code(std::errc::value_too_large);
    }
    try {
        FileReplacement file;
        if (!file.Open(path)) return file.Error();
        OutputBuffer out(file);
        WriteVrmlDocument(out, options);
        if (!out.Flush() || !file.Commit()) return file.Error();
        return {};
    } catch (const std::bad_alloc&) {
        // The one way a lack of memory ends a write, whatever needed it: the temporary file
        // is already removed and the destination untouched.
        return std::make_error_code(std::errc::not_enough_memory);
    }
}
