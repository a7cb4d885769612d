#include "GlbWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "HomeView.h"
#include "JsonWriter.h"
#include "LittleEndian.h"
#include "PieceEncoding.h"
#include "SettingsText.h"
#include "Triangles.h"

namespace {

constexpr int kFloat = 5126;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

// The light's illuminance at intensity 100, in lux, as KHR_lights_punctual gives it: viewers
// that light with it (three.js, f3d, <model-viewer>) give a surface facing a light of pi lux its
// whole base colour, as a VRML light of intensity 1.0 gives a surface its diffuse colour.
constexpr double kFullLightLux = 3.141592653589793;

// The home view's vertical field of view in radians.
constexpr double kViewFieldRadians = kViewFieldDegrees * 0.017453292519943295;

uint64_t Padded(uint64_t length) {
    return (length + 3) & ~uint64_t{3};
}

// The model frame turned half a circle about the vertical into glTF's (east +X, north -Z), in
// metres. A turn keeps every triangle's winding: counter-clockwise from above stays so, as
// glTF's front faces want. Heights stay within the float range in metres too.
std::array<float, 3> Position(const PreparedMesh& mesh, const GridVertex& v) {
    const std::array<double, 3> p = mesh.ModelPoint(v);
    return {static_cast<float>(-p[0] * 1000.0),
            static_cast<float>(ClampToFloatRange(p[1] * 1000.0)),
            static_cast<float>(-p[2] * 1000.0)};
}

// The unit normal, turned the same way. A normal of no length points straight up.
std::array<float, 3> Normal(const GridVertex& v) {
    const std::array<double, 3> n = PreparedMesh::ModelNormal(v);
    const double x = -n[0], y = n[1], z = -n[2];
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

// value to the nearest multiple of 1 / scale (twelve decimals for a rotation's component,
// millimetres for a position). sin and cos differ in their last bits between C libraries (a
// component that should be 0 comes out as 2.0488740276141634e-16 on one,
// 2.0488063612666586e-16 on another): rounded, every platform writes the same bytes.
double Rounded(double value, double scale) {
    return std::round(value * scale) / scale + 0.0;
}

// The rotation (x, y, z, w) that turns a directional light's own direction, -Z, onto the
// light's direction in glTF's frame.
//
// The light keeps its direction relative to the viewer's camera rather than to the terrain: a
// VRML viewer first looks from +Z, which is north of the terrain in that frame, and a glTF
// viewer from +Z too, which is south of it in glTF's (north -Z). So LightDirection is taken
// as it is, not turned with the terrain: the light comes from behind the viewer's usual camera
// as it does in the VRML viewer, and relative to the terrain it is the VRML's light turned
// half a circle about the vertical (azimuth 180, from the north in the VRML file, comes from
// the south in the glb).
std::array<double, 4> LightRotation(const OutputOptions& options) {
    // The model frame's direction (GlbLightDirection, which the preview draws too) in glTF's
    // frame, which is the model frame turned half a circle about the vertical.
    const std::array<double, 3> m = GlbLightDirection(options.azimuth, options.altitude);
    const std::array<double, 3> d = {-m[0], m[1], -m[2]};
    // Half-way quaternion between -Z and d: (-Z x d, 1 + (-Z . d)), normalised.
    double q[4] = {d[1], -d[0], 0.0, 1.0 - d[2]};
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (length < 1e-9) return {0.0, 1.0, 0.0, 0.0};  // d is +Z: half a turn about Y
    std::array<double, 4> rotation{};
    for (int k = 0; k < 4; ++k) rotation[k] = Rounded(q[k] / length, 1e12);
    return rotation;
}

// The camera a glb carries: the home view (HomeView.h) of POSITION's bounds, as the preview
// first shows the model. glTF's camera looks along its own -Z with +Y up, so it is placed south
// of the box's middle (+Z) and turned down about X by the pitch. Positions in metres to the
// millimetre, the rotation to twelve decimals (see Rounded).
struct HomeCamera {
    std::array<double, 3> position{};
    std::array<double, 4> rotation{};
    double znear = 0.0, zfar = 0.0;  // metres
};

HomeCamera HomeCameraOf(const std::array<float, 3>& low, const std::array<float, 3>& high) {
    constexpr double kRadiansPerDegree = 0.017453292519943295;
    double half[3], middle[3];
    for (int k = 0; k < 3; ++k) {
        half[k] = 0.5 * (static_cast<double>(high[k]) - static_cast<double>(low[k]));
        middle[k] = 0.5 * (static_cast<double>(high[k]) + static_cast<double>(low[k]));
    }
    // The horizontal half-diagonal fits the view, at least 1 m, as in the preview.
    const double radius = std::max(std::sqrt(half[0] * half[0] + half[2] * half[2]), 1.0);
    const double distance = HomeViewDistance(radius);
    const double pitch = kHomePitchDegrees * kRadiansPerDegree;
    HomeCamera camera;
    camera.position = {Rounded(middle[0], 1e3),
                       Rounded(middle[1] + std::sin(pitch) * distance, 1e3),
                       Rounded(middle[2] + std::cos(pitch) * distance, 1e3)};
    camera.rotation = {Rounded(-std::sin(0.5 * pitch), 1e12), 0.0, 0.0,
                       Rounded(std::cos(0.5 * pitch), 1e12)};
    // The near and far planes hold the whole box, as the preview's do.
    const double reach = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]) + 1.0;
    camera.zfar = Rounded(distance + reach, 1e3);
    camera.znear = std::max(Rounded(std::max(distance - reach, camera.zfar * 1e-4), 1e3), 0.001);
    return camera;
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

// What the document holds and where: decided once, then written section by section.
struct Plan {
    int64_t vertexCount = 0;
    int64_t triangleCount = 0;
    bool shortIndices = false;  // 16-bit indices
    bool light = false;
    bool textured = false;  // a texture is named: embedded when image is set, else referred to
    bool ramp = false;      // the texture is the height ramp, sampled clamped
    const GlbImage* image = nullptr;
    std::array<float, 3> low{}, high{};  // POSITION's bounds
    HomeCamera camera;                   // placed from the bounds
    Layout layout;
    // Views and accessors, numbered in the order they are listed; -1 when absent.
    int positionView = -1, normalView = -1, texCoordView = -1, indexView = -1, imageView = -1;
    int positionAccessor = -1, normalAccessor = -1, texCoordAccessor = -1, indexAccessor = -1;
};

Plan MakePlan(const PreparedMesh& mesh, const OutputOptions& options, const GlbImage* image) {
    Plan plan;
    plan.vertexCount = mesh.VertexCount();
    plan.triangleCount = TriangleCount(mesh);
    // 65535 is the restart value of 16-bit indices: no vertex may have it.
    plan.shortIndices = plan.vertexCount <= 65535;
    plan.light = options.intensity > 0;
    plan.ramp = image != nullptr && image->heightRamp;
    plan.textured = GlbWantsImage(options) || plan.ramp;
    plan.image = plan.textured ? image : nullptr;
    // POSITION's bounds from the vertices' range when it gives them exactly: Position turns
    // each coordinate by a function that never rises (x) or never falls (z; y for a factor
    // above 0, with its clamps), and a rounding never reverses an order, so the bounds are
    // the turned extremes: the lowest x gives the highest bound. Values that round together
    // are one float, and only a zero could differ (in its sign), which only a coordinate of
    // zero gives, kept as a pass keeps it (the first to reach it). A factor of 0 makes every
    // height a zero whose sign is its vertex's, which only the pass gives.
    // Saves a pass over the vertices (millions for a simplified mesh) to every estimate.
    const VertexRange& range = mesh.vertices.Summary();
    if (range.finite && mesh.exaggeration > 0.0) {
        GridVertex low{}, high{};
        low.x = range.highX;
        high.x = range.lowX;
        low.y = range.lowY;
        high.y = range.highY;
        low.z = range.lowZ;
        high.z = range.highZ;
        plan.low = Position(mesh, low);
        plan.high = Position(mesh, high);
    } else {
        bool first = true;
        for (const GridVertex& v : mesh.vertices) {
            const std::array<float, 3> p = Position(mesh, v);
            for (int k = 0; k < 3; ++k) {
                if (first || p[k] < plan.low[k]) plan.low[k] = p[k];
                if (first || p[k] > plan.high[k]) plan.high[k] = p[k];
            }
            first = false;
        }
    }
    plan.camera = HomeCameraOf(plan.low, plan.high);
    const uint64_t vertices = static_cast<uint64_t>(plan.vertexCount);
    Layout& layout = plan.layout;
    layout.positions = layout.Add(vertices * 12);
    if (options.writeNormals) layout.normals = layout.Add(vertices * 12);
    if (options.writeTexCoords) layout.texCoords = layout.Add(vertices * 8);
    layout.indices =
        layout.Add(static_cast<uint64_t>(plan.triangleCount) * 3 * (plan.shortIndices ? 2 : 4));
    if (plan.image) layout.image = layout.Add(plan.image->bytes.size());

    int nextView = 0;
    plan.positionView = nextView++;
    if (options.writeNormals) plan.normalView = nextView++;
    if (options.writeTexCoords) plan.texCoordView = nextView++;
    if (plan.triangleCount > 0) plan.indexView = nextView++;
    if (plan.image) plan.imageView = nextView++;
    int nextAccessor = 0;
    plan.positionAccessor = nextAccessor++;
    if (options.writeNormals) plan.normalAccessor = nextAccessor++;
    if (options.writeTexCoords) plan.texCoordAccessor = nextAccessor++;
    if (plan.triangleCount > 0) plan.indexAccessor = nextAccessor++;
    return plan;
}

void WriteAsset(JsonWriter& json) {
    json.Key("asset");
    json.BeginObject();
    json.Key("generator");
    json.String("tarnquil " TARNQUIL_VERSION);
    json.Key("version");
    json.String("2.0");
    json.EndObject();
}

void WriteLightExtension(JsonWriter& json, const OutputOptions& options) {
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
    json.Number(kFullLightLux * options.intensity / 100.0);
    json.EndObject();
    json.EndArray();
    json.EndObject();
    json.EndObject();
}

void WriteNumbers(JsonWriter& json, const double* values, int count) {
    json.BeginArray();
    for (int k = 0; k < count; ++k) json.Number(values[k]);
    json.EndArray();
}

// The scene and its nodes: the terrain, the light when there is one, and the camera.
void WriteSceneAndNodes(JsonWriter& json, const Plan& plan, const OutputOptions& options) {
    json.Key("scene");
    json.Int(0);
    json.Key("scenes");
    json.BeginArray();
    json.BeginObject();
    json.Key("nodes");
    json.BeginArray();
    json.Int(0);
    json.Int(1);
    if (plan.light) json.Int(2);  // the light is node 1 and the camera 2, else the camera 1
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
    if (plan.light) {
        json.BeginObject();
        json.Key("name");
        json.String("light");
        json.Key("rotation");
        const std::array<double, 4> rotation = LightRotation(options);
        WriteNumbers(json, rotation.data(), 4);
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
    json.BeginObject();
    json.Key("name");
    json.String("camera");
    json.Key("camera");
    json.Int(0);
    json.Key("rotation");
    WriteNumbers(json, plan.camera.rotation.data(), 4);
    json.Key("translation");
    WriteNumbers(json, plan.camera.position.data(), 3);
    json.EndObject();
    json.EndArray();
}

// The camera's lens: the home view's field of view; the width follows the viewer's window.
void WriteCameras(JsonWriter& json, const Plan& plan) {
    json.Key("cameras");
    json.BeginArray();
    json.BeginObject();
    json.Key("type");
    json.String("perspective");
    json.Key("perspective");
    json.BeginObject();
    json.Key("yfov");
    json.Number(kViewFieldRadians);
    json.Key("znear");
    json.Number(plan.camera.znear);
    json.Key("zfar");
    json.Number(plan.camera.zfar);
    json.EndObject();
    json.EndObject();
    json.EndArray();
}

void WriteMeshes(JsonWriter& json, const Plan& plan) {
    json.Key("meshes");
    json.BeginArray();
    json.BeginObject();
    json.Key("primitives");
    json.BeginArray();
    json.BeginObject();
    json.Key("attributes");
    json.BeginObject();
    json.Key("POSITION");
    json.Int(plan.positionAccessor);
    if (plan.normalAccessor >= 0) {
        json.Key("NORMAL");
        json.Int(plan.normalAccessor);
    }
    if (plan.texCoordAccessor >= 0) {
        json.Key("TEXCOORD_0");
        json.Int(plan.texCoordAccessor);
    }
    json.EndObject();
    if (plan.indexAccessor >= 0) {
        json.Key("indices");
        json.Int(plan.indexAccessor);
    }
    json.Key("material");
    json.Int(0);
    json.Key("mode");
    json.Int(plan.indexAccessor >= 0 ? 4 : 0);  // triangles, or points when there is none
    json.EndObject();
    json.EndArray();
    json.EndObject();
    json.EndArray();
}

void WriteMaterials(JsonWriter& json, const Plan& plan) {
    json.Key("materials");
    json.BeginArray();
    json.BeginObject();
    json.Key("pbrMetallicRoughness");
    json.BeginObject();
    json.Key("baseColorFactor");
    json.BeginArray();
    const double base = plan.textured ? 1.0 : kPlainBaseColour;
    for (int k = 0; k < 3; ++k) json.Number(base);
    json.Number(1.0);
    json.EndArray();
    if (plan.textured) {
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
}

// The texture and its image: embedded in the binary chunk, or referred to by name.
void WriteTextures(JsonWriter& json, const Plan& plan, const OutputOptions& options) {
    if (plan.ramp) {
        constexpr int kLinear = 9729;
        constexpr int kClampToEdge = 33071;
        json.Key("samplers");
        json.BeginArray();
        json.BeginObject();
        json.Key("magFilter");
        json.Int(kLinear);
        json.Key("minFilter");
        json.Int(kLinear);
        json.Key("wrapS");
        json.Int(kClampToEdge);
        json.Key("wrapT");
        json.Int(kClampToEdge);
        json.EndObject();
        json.EndArray();
    }
    json.Key("textures");
    json.BeginArray();
    json.BeginObject();
    if (plan.ramp) {
        json.Key("sampler");
        json.Int(0);
    }
    json.Key("source");
    json.Int(0);
    json.EndObject();
    json.EndArray();
    json.Key("images");
    json.BeginArray();
    json.BeginObject();
    if (plan.image) {
        json.Key("bufferView");
        json.Int(plan.imageView);
        json.Key("mimeType");
        json.String(plan.image->mimeType);
    } else {
        json.Key("uri");
        json.String(TextureUri(options.textureName));
    }
    json.EndObject();
    json.EndArray();
}

void WriteAccessorsAndViews(JsonWriter& json, const Plan& plan) {
    json.Key("accessors");
    json.BeginArray();
    WriteAccessor(json, plan.positionView, kFloat, plan.vertexCount, "VEC3", &plan.low, &plan.high);
    if (plan.normalAccessor >= 0) {
        WriteAccessor(json, plan.normalView, kFloat, plan.vertexCount, "VEC3", nullptr, nullptr);
    }
    if (plan.texCoordAccessor >= 0) {
        WriteAccessor(json, plan.texCoordView, kFloat, plan.vertexCount, "VEC2", nullptr, nullptr);
    }
    if (plan.indexAccessor >= 0) {
        WriteAccessor(json, plan.indexView, plan.shortIndices ? kUnsignedShort : kUnsignedInt,
                      plan.triangleCount * 3, "SCALAR", nullptr, nullptr);
    }
    json.EndArray();

    json.Key("bufferViews");
    json.BeginArray();
    WriteView(json, plan.layout.positions, kArrayBuffer);
    if (plan.normalView >= 0) WriteView(json, plan.layout.normals, kArrayBuffer);
    if (plan.texCoordView >= 0) WriteView(json, plan.layout.texCoords, kArrayBuffer);
    if (plan.indexView >= 0) WriteView(json, plan.layout.indices, kElementArrayBuffer);
    if (plan.imageView >= 0) WriteView(json, plan.layout.image, 0);
    json.EndArray();

    json.Key("buffers");
    json.BeginArray();
    json.BeginObject();
    json.Key("byteLength");
    json.Int(static_cast<int64_t>(plan.layout.total));
    json.EndObject();
    json.EndArray();
}

std::string JsonChunk(const Plan& plan, const OutputOptions& options) {
    JsonWriter json;
    json.BeginObject();
    WriteAsset(json);
    if (plan.light) WriteLightExtension(json, options);
    WriteSceneAndNodes(json, plan, options);
    WriteCameras(json, plan);
    WriteMeshes(json, plan);
    WriteMaterials(json, plan);
    if (plan.textured) WriteTextures(json, plan, options);
    WriteAccessorsAndViews(json, plan);
    json.EndObject();
    return json.Text();
}

// Writes put(q, vertex) for every vertex of mesh, each bytesPerVertex bytes at q, in pieces
// encoded on the buffer's threads (EncodeInPieces), a run of vertices at a time in one
// reservation.
template <typename Put>
void PutVertices(OutputBuffer& out, const PreparedMesh& mesh, std::size_t bytesPerVertex, Put put) {
    const std::size_t count = mesh.vertices.size();
    const std::size_t perPiece = kPieceBytes / bytesPerVertex;
    const std::size_t perReserve = OutputBuffer::kMaxReserve / bytesPerVertex;
    const GridVertex* const vertices = mesh.vertices.data();
    EncodeInPieces(out, static_cast<int64_t>((count + perPiece - 1) / perPiece), [&] {
        return [&, vertices](int64_t piece, OutputBuffer& o) {
            const std::size_t first = static_cast<std::size_t>(piece) * perPiece;
            const std::size_t end = std::min(count, first + perPiece);
            for (std::size_t k = first; k < end;) {
                const std::size_t stop = std::min(end, k + perReserve);
                char* q = o.Reserve((stop - k) * bytesPerVertex);
                for (; k < stop; ++k) q = put(q, vertices[k]);
                o.Commit(q);
            }
        };
    });
}

// The binary chunk's contents: the vertex data, one attribute after another, each in
// output-vertex order, then the indices and the image, each padded to a multiple of 4. The
// vertex data and the indices are encoded in pieces on the buffer's threads: the 999 x 999
// mesh with normals and texture coordinates (a 56 MB file) is encoded in 9.1 ms on two cores
// against 15.5 ms in one pass before (written to the null device).
void WriteBinaryChunk(OutputBuffer& out, const PreparedMesh& mesh, const Plan& plan,
                      const OutputOptions& options) {
    PutVertices(out, mesh, 12, [&mesh](char* q, const GridVertex& v) {
        for (float value : Position(mesh, v)) q = PutF32(q, value);
        return q;
    });
    if (options.writeNormals) {
        PutVertices(out, mesh, 12, [](char* q, const GridVertex& v) {
            for (float value : Normal(v)) q = PutF32(q, value);
            return q;
        });
    }
    if (options.writeTexCoords) {
        const bool hypsometric = options.hypsometric;
        const HeightTint tint = mesh.tint;
        PutVertices(out, mesh, 8, [hypsometric, tint](char* q, const GridVertex& v) {
            const double t = hypsometric ? tint.At(v.y) : static_cast<double>(v.t);
            q = PutF32(q, v.s);
            return PutF32(q, static_cast<float>(1.0 - t));
        });
    }
    const bool shortIndices = plan.shortIndices;
    const TriangleParts parts =
        PartsOfTriangles(mesh, static_cast<int64_t>(kPieceBytes / (shortIndices ? 6 : 12)));
    EncodeInPieces(out, parts.count, [&] {
        return [&](int64_t part, OutputBuffer& o) {
            ForEachTriangleOfPart(mesh, parts, part, [&o, shortIndices](const Triangle& t) {
                char* q = o.Reserve(12);
                for (int64_t index : {t.a, t.b, t.c}) {
                    q = shortIndices ? PutU16(q, static_cast<uint16_t>(index))
                                     : PutU32(q, static_cast<uint32_t>(index));
                }
                o.Commit(q);
            });
        };
    });
    PutPadding(out, plan.layout.indices.length, '\0');
    if (plan.image) {
        out.Append(plan.image->bytes);
        PutPadding(out, plan.image->bytes.size(), '\0');
    }
}

Fault TooLarge() {
    return MakeFault(FaultKind::TooLarge, "cannot write: the model is too large for a glb file");
}

Fault NoVertices() {
    return MakeFault(FaultKind::CannotWrite, "cannot write: the model has no points");
}

// The whole file: the header, the JSON chunk padded, the binary chunk, each chunk with its
// 8-byte header.
uint64_t FileBytes(const Plan& plan, const std::string& json) {
    return 12 + 8 + Padded(json.size()) + 8 + plan.layout.total;
}

}  // namespace

bool GlbWantsImage(const OutputOptions& options) {
    return options.writeTexCoords && IsUsableTextureName(options.textureName);
}

Result<uint64_t> GlbDocumentBytes(const PreparedMesh& mesh, const OutputOptions& options,
                                  const GlbImage* image) {
    if (mesh.Empty()) return NoVertices();
    if (mesh.VertexCount() > INT32_MAX) return TooLarge();
    const Plan plan = MakePlan(mesh, options, image);
    const uint64_t total = FileBytes(plan, JsonChunk(plan, options));
    if (total > UINT32_MAX) return TooLarge();
    return total;
}

Fault WriteGlbDocument(OutputBuffer& out, const PreparedMesh& mesh, const OutputOptions& options,
                       const GlbImage* image) {
    if (mesh.Empty()) return NoVertices();
    if (mesh.VertexCount() > INT32_MAX) return TooLarge();
    const Plan plan = MakePlan(mesh, options, image);
    const std::string text = JsonChunk(plan, options);
    const uint64_t total = FileBytes(plan, text);
    if (total > UINT32_MAX) return TooLarge();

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
    p = PutU32(p, static_cast<uint32_t>(plan.layout.total));
    out.Commit(PutU32(p, 0x004E4942));  // "BIN\0"
    WriteBinaryChunk(out, mesh, plan, options);
    return {};
}
