#include "GlbWriter.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>

#include "FileReplacement.h"
#include "HeightTint.h"
#include "JsonWriter.h"
#include "LittleEndian.h"
#include "SampledGrid.h"
#include "SettingsText.h"
#include "TerrainGrid.h"
#include "TextureImage.h"
#include "Triangles.h"

namespace {

constexpr int kFloat = 5126;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;
constexpr double kRadiansPerDegree = 0.017453292519943295;

uint64_t Padded(uint64_t length) {
    return (length + 3) & ~uint64_t{3};
}

// The grid's frame (x falling eastward, z falling northward, km) turned half a circle about
// the vertical into glTF's (east +X, north -Z), in metres. A turn keeps every triangle's
// winding: counter-clockwise from above stays so, as glTF's front faces want.
std::array<float, 3> Position(const GridVertex& v, double exaggeration) {
    return {static_cast<float>(-static_cast<double>(v.x) * 1000.0),
            static_cast<float>(static_cast<double>(v.y) * exaggeration * 1000.0),
            static_cast<float>(static_cast<double>(v.z) * 1000.0)};
}

// The grid's normal, turned the same way, of unit length. A normal the grid never got (the
// zeros of a row without data) points straight up.
std::array<float, 3> Normal(const GridVertex& v) {
    const double x = -static_cast<double>(v.nx), y = v.ny, z = v.nz;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 1e-12) || !std::isfinite(length)) return {0.0f, 1.0f, 0.0f};
    return {static_cast<float>(x / length), static_cast<float>(y / length),
            static_cast<float>(z / length)};
}

// The texture name as a relative URI: unreserved bytes as they are, every other byte
// (blanks, UTF-8 of Japanese names) percent-encoded.
std::string TextureUri(const std::string& name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri;
    for (const char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri;
}

// The rotation (x, y, z, w) that turns a directional light's own direction, -Z, onto the
// VRML light's direction in glTF's frame: from the azimuth and altitude, straight down at
// altitude 90.
std::array<double, 4> LightRotation(const OutputOptions& options) {
    const double azimuth = options.azimuth * kRadiansPerDegree;
    const double altitude = options.altitude * kRadiansPerDegree;
    const double dx = std::sin(azimuth) * std::cos(altitude);
    const double dy = -std::sin(altitude);
    const double dz = -std::cos(azimuth) * std::cos(altitude);
    // Half-way quaternion between -Z and d: (-Z x d, 1 + (-Z . d)), normalised.
    double q[4] = {dy, -dx, 0.0, 1.0 - dz};
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (length < 1e-9) return {0.0, 1.0, 0.0, 0.0};  // d is +Z: half a turn about Y
    // sin and cos differ in their last bits between C libraries (a component that should be
    // 0 comes out as 2.0488740276141634e-16 on one, 2.0488063612666586e-16 on another): the
    // rotation is kept to twelve decimals, so that every platform writes the same bytes.
    std::array<double, 4> rotation{};
    for (int k = 0; k < 4; ++k) rotation[k] = std::round(q[k] / length * 1e12) / 1e12 + 0.0;
    return rotation;
}

struct View {
    uint64_t offset = 0;
    uint64_t length = 0;
};

// The bytes of the binary chunk, in this order, each view starting on a multiple of 4.
struct Layout {
    View positions, normals, texCoords, indices, image;
    uint64_t total = 0;

    View Add(uint64_t length) {
        const View view{total, length};
        total += Padded(length);
        return view;
    }
};

void WriteView(JsonWriter& json, const View& view, int target) {
    json.BeginObject();
    json.Key("buffer");
    json.Int(0);
    json.Key("byteOffset");
    json.Int(static_cast<int64_t>(view.offset));
    json.Key("byteLength");
    json.Int(static_cast<int64_t>(view.length));
    if (target != 0) {
        json.Key("target");
        json.Int(target);
    }
    json.EndObject();
}

void WriteAccessor(JsonWriter& json, int view, int componentType, int64_t count, const char* type,
                   const std::array<float, 3>* min, const std::array<float, 3>* max) {
    json.BeginObject();
    json.Key("bufferView");
    json.Int(view);
    json.Key("componentType");
    json.Int(componentType);
    json.Key("count");
    json.Int(count);
    json.Key("type");
    json.String(type);
    if (min != nullptr && max != nullptr) {
        json.Key("min");
        json.BeginArray();
        for (float value : *min) json.Number(value);
        json.EndArray();
        json.Key("max");
        json.BeginArray();
        for (float value : *max) json.Number(value);
        json.EndArray();
    }
    json.EndObject();
}

void PutPadding(OutputBuffer& out, uint64_t length, char fill) {
    for (uint64_t k = length; k < Padded(length); ++k) out.Append(std::string_view(&fill, 1));
}

}  // namespace

GlbReport WriteGlbDocument(OutputBuffer& out, const OutputOptions& options,
                           const std::string& textureFolder) {
    GlbReport report;
    const SampledGrid grid(options.outCols, options.outRows);
    const int64_t vertexCount = grid.VertexCount();
    if (grid.Empty() || vertexCount > INT32_MAX) return report;

    std::optional<LandMask> mask;
    if (!options.writeSea) mask.emplace(grid);
    const LandMask* keep = mask ? &*mask : nullptr;
    const int64_t triangleCount = TriangleCount(grid, keep);
    // 65535 is the restart value of 16-bit indices: no vertex may have it.
    const bool shortIndices = vertexCount <= 65535;

    std::array<float, 3> low{}, high{};
    for (int32_t r = 0; r < grid.outRows(); ++r) {
        for (int32_t c = 0; c < grid.outCols(); ++c) {
            const std::array<float, 3> p = Position(grid.Vertex(r, c), options.exaggeration);
            for (int k = 0; k < 3; ++k) {
                if ((r == 0 && c == 0) || p[k] < low[k]) low[k] = p[k];
                if ((r == 0 && c == 0) || p[k] > high[k]) high[k] = p[k];
            }
        }
    }

    const bool textured = options.writeTexCoords && IsUsableTextureName(options.textureName);
    std::optional<EmbeddedImage> image;
    if (textured) {
        const std::string folder =
            textureFolder.empty() || textureFolder.back() == '/' || textureFolder.back() == '\\'
                ? textureFolder
                : textureFolder + "/";
        Result<EmbeddedImage> read = ReadTextureImage(folder + options.textureName);
        if (read) {
            image = std::move(read.Value());
        } else if (read.Failure().kind == FaultKind::NotEnoughMemory) {
            throw std::bad_alloc();
        } else {
            report.unreadTexture = options.textureName;
        }
    }

    Layout layout;
    layout.positions = layout.Add(static_cast<uint64_t>(vertexCount) * 12);
    if (options.writeNormals) layout.normals = layout.Add(static_cast<uint64_t>(vertexCount) * 12);
    if (options.writeTexCoords)
        layout.texCoords = layout.Add(static_cast<uint64_t>(vertexCount) * 8);
    layout.indices = layout.Add(static_cast<uint64_t>(triangleCount) * 3 * (shortIndices ? 2 : 4));
    if (image) layout.image = layout.Add(image->bytes.size());

    // The document. Views and accessors are numbered in the order they are listed.
    JsonWriter json;
    json.BeginObject();
    json.Key("asset");
    json.BeginObject();
    json.Key("generator");
    json.String("tarnquil " TARNQUIL_VERSION);
    json.Key("version");
    json.String("2.0");
    json.EndObject();
    const bool light = options.intensity > 0;
    if (light) {
        json.Key("extensionsUsed");
        json.BeginArray();
        json.String("KHR_lights_punctual");
        json.EndArray();
        json.Key("extensions");
        json.BeginObject();
        json.Key("KHR_lights_punctual");
        json.BeginObject();
        json.Key("lights");
        json.BeginArray();
        json.BeginObject();
        json.Key("type");
        json.String("directional");
        json.Key("intensity");
        json.Number(options.intensity * 0.01);
        json.EndObject();
        json.EndArray();
        json.EndObject();
        json.EndObject();
    }
    json.Key("scene");
    json.Int(0);
    json.Key("scenes");
    json.BeginArray();
    json.BeginObject();
    json.Key("nodes");
    json.BeginArray();
    json.Int(0);
    if (light) json.Int(1);
    json.EndArray();
    json.EndObject();
    json.EndArray();
    json.Key("nodes");
    json.BeginArray();
    json.BeginObject();
    json.Key("name");
    json.String("terrain");
    json.Key("mesh");
    json.Int(0);
    json.EndObject();
    if (light) {
        json.BeginObject();
        json.Key("name");
        json.String("light");
        json.Key("rotation");
        json.BeginArray();
        for (double q : LightRotation(options)) json.Number(q);
        json.EndArray();
        json.Key("extensions");
        json.BeginObject();
        json.Key("KHR_lights_punctual");
        json.BeginObject();
        json.Key("light");
        json.Int(0);
        json.EndObject();
        json.EndObject();
        json.EndObject();
    }
    json.EndArray();

    int nextView = 0;
    const int positionView = nextView++;
    const int normalView = options.writeNormals ? nextView++ : -1;
    const int texCoordView = options.writeTexCoords ? nextView++ : -1;
    const int indexView = triangleCount > 0 ? nextView++ : -1;
    const int imageView = image ? nextView++ : -1;
    int nextAccessor = 0;
    const int positionAccessor = nextAccessor++;
    const int normalAccessor = options.writeNormals ? nextAccessor++ : -1;
    const int texCoordAccessor = options.writeTexCoords ? nextAccessor++ : -1;
    const int indexAccessor = triangleCount > 0 ? nextAccessor++ : -1;

    json.Key("meshes");
    json.BeginArray();
    json.BeginObject();
    json.Key("primitives");
    json.BeginArray();
    json.BeginObject();
    json.Key("attributes");
    json.BeginObject();
    json.Key("POSITION");
    json.Int(positionAccessor);
    if (normalAccessor >= 0) {
        json.Key("NORMAL");
        json.Int(normalAccessor);
    }
    if (texCoordAccessor >= 0) {
        json.Key("TEXCOORD_0");
        json.Int(texCoordAccessor);
    }
    json.EndObject();
    if (indexAccessor >= 0) {
        json.Key("indices");
        json.Int(indexAccessor);
    }
    json.Key("material");
    json.Int(0);
    json.Key("mode");
    json.Int(indexAccessor >= 0 ? 4 : 0);  // triangles, or points when there is none
    json.EndObject();
    json.EndArray();
    json.EndObject();
    json.EndArray();

    json.Key("materials");
    json.BeginArray();
    json.BeginObject();
    json.Key("pbrMetallicRoughness");
    json.BeginObject();
    json.Key("baseColorFactor");
    json.BeginArray();
    for (int k = 0; k < 4; ++k) json.Number(1.0);
    json.EndArray();
    if (textured) {
        json.Key("baseColorTexture");
        json.BeginObject();
        json.Key("index");
        json.Int(0);
        json.EndObject();
    }
    json.Key("metallicFactor");
    json.Number(0.0);
    json.Key("roughnessFactor");
    json.Number(1.0);
    json.EndObject();
    json.Key("doubleSided");
    json.Bool(false);
    json.EndObject();
    json.EndArray();

    if (textured) {
        json.Key("textures");
        json.BeginArray();
        json.BeginObject();
        json.Key("source");
        json.Int(0);
        json.EndObject();
        json.EndArray();
        json.Key("images");
        json.BeginArray();
        json.BeginObject();
        if (image) {
            json.Key("bufferView");
            json.Int(imageView);
            json.Key("mimeType");
            json.String(image->mimeType);
        } else {
            json.Key("uri");
            json.String(TextureUri(options.textureName));
        }
        json.EndObject();
        json.EndArray();
    }

    json.Key("accessors");
    json.BeginArray();
    WriteAccessor(json, positionView, kFloat, vertexCount, "VEC3", &low, &high);
    if (normalAccessor >= 0)
        WriteAccessor(json, normalView, kFloat, vertexCount, "VEC3", nullptr, nullptr);
    if (texCoordAccessor >= 0) {
        WriteAccessor(json, texCoordView, kFloat, vertexCount, "VEC2", nullptr, nullptr);
    }
    if (indexAccessor >= 0) {
        WriteAccessor(json, indexView, shortIndices ? kUnsignedShort : kUnsignedInt,
                      triangleCount * 3, "SCALAR", nullptr, nullptr);
    }
    json.EndArray();

    json.Key("bufferViews");
    json.BeginArray();
    WriteView(json, layout.positions, kArrayBuffer);
    if (normalView >= 0) WriteView(json, layout.normals, kArrayBuffer);
    if (texCoordView >= 0) WriteView(json, layout.texCoords, kArrayBuffer);
    if (indexView >= 0) WriteView(json, layout.indices, kElementArrayBuffer);
    if (imageView >= 0) WriteView(json, layout.image, 0);
    json.EndArray();

    json.Key("buffers");
    json.BeginArray();
    json.BeginObject();
    json.Key("byteLength");
    json.Int(static_cast<int64_t>(layout.total));
    json.EndObject();
    json.EndArray();
    json.EndObject();

    const std::string& text = json.Text();
    const uint64_t total = 12 + 8 + Padded(text.size()) + 8 + layout.total;
    if (total > UINT32_MAX) return report;

    // The header, the JSON chunk padded with blanks, the binary chunk's header.
    char* p = out.Reserve(20);
    p = PutU32(p, 0x46546C67);  // "glTF"
    p = PutU32(p, 2);
    p = PutU32(p, static_cast<uint32_t>(total));
    p = PutU32(p, static_cast<uint32_t>(Padded(text.size())));
    out.Commit(PutU32(p, 0x4E4F534A));  // "JSON"
    out.Append(text);
    PutPadding(out, text.size(), ' ');
    p = out.Reserve(8);
    p = PutU32(p, static_cast<uint32_t>(layout.total));
    out.Commit(PutU32(p, 0x004E4942));  // "BIN\0"

    // The vertex data, one attribute after another, each in output-vertex order.
    auto forEachVertex = [&](std::size_t room, auto put) {
        for (int32_t r = 0; r < grid.outRows() && !out.Failed(); ++r) {
            const GridVertex* row = grid.RowStart(r);
            for (int32_t c = 0; c < grid.outCols(); ++c) {
                out.Commit(put(out.Reserve(room), row[grid.GridCol(c)]));
            }
        }
    };
    forEachVertex(12, [&](char* q, const GridVertex& v) {
        for (float value : Position(v, options.exaggeration)) q = PutF32(q, value);
        return q;
    });
    if (options.writeNormals) {
        forEachVertex(12, [](char* q, const GridVertex& v) {
            for (float value : Normal(v)) q = PutF32(q, value);
            return q;
        });
    }
    if (options.writeTexCoords) {
        const HeightTint tint = options.hypsometric ? GridHeightTint() : HeightTint{};
        const bool hypsometric = options.hypsometric;
        forEachVertex(8, [&](char* q, const GridVertex& v) {
            const double t = hypsometric ? tint.At(v.y) : static_cast<double>(v.t);
            q = PutF32(q, v.s);
            return PutF32(q, static_cast<float>(1.0 - t));
        });
    }
    ForEachTriangle(grid, keep, [&](const Triangle& t) {
        char* q = out.Reserve(12);
        for (int64_t index : {t.a, t.b, t.c}) {
            q = shortIndices ? PutU16(q, static_cast<uint16_t>(index))
                             : PutU32(q, static_cast<uint32_t>(index));
        }
        out.Commit(q);
    });
    PutPadding(out, layout.indices.length, '\0');
    if (image) {
        out.Append(image->bytes);
        PutPadding(out, image->bytes.size(), '\0');
    }
    report.written = !out.Failed();
    return report;
}

GlbReport WriteGlbFile(const std::string& path, const OutputOptions& options) {
    GlbReport report;
    if (terrainGrid.loaded == 0 || terrainGrid.vertices == nullptr) {
        report.error = std::make_error_code(std::errc::invalid_argument);
        return report;
    }
    try {
        const std::string::size_type separator = path.find_last_of("/\\");
        const std::string folder =
            separator == std::string::npos ? "" : path.substr(0, separator + 1);
        FileReplacement file;
        if (!file.Open(path)) {
            report.error = file.Error();
            return report;
        }
        OutputBuffer out(file);
        report = WriteGlbDocument(out, options, folder);
        if (!report.written) {
            // Nothing was written: the output grid is empty or too large to address.
            report.error = std::make_error_code(std::errc::value_too_large);
        } else if (!out.Flush() || !file.Commit()) {
            report.written = false;
            report.error = file.Error();
        }
        return report;
    } catch (const std::bad_alloc&) {
        // The temporary file is already removed and the destination untouched.
        report.written = false;
        report.error = std::make_error_code(std::errc::not_enough_memory);
        return report;
    }
}
