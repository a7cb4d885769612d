// The binary glTF carries the very vertices and triangles of the VRML file, turned into
// glTF's frame. Each case encodes the mesh of a small grid to memory and reads the chunks
// back; the Khronos validator and assimp read real files in ReadersTest.
#include "GlbWriter.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "JsonWriter.h"
#include "OrbitCamera.h"
#include "ReadLittleEndian.h"
#include "TerrainGrid.h"
#include "TextureImage.h"
#include "VrmlTestGrid.h"
#include "VrmlWriter.h"

namespace {

struct Glb {
    std::string json;
    std::string bin;
};

// Splits the file into its two chunks, checking the header and the lengths on the way.
Glb Chunks(const std::string& bytes) {
    Glb glb;
    EXPECT_GE(bytes.size(), 28u);
    if (bytes.size() < 28) return glb;
    EXPECT_EQ(bytes.substr(0, 4), "glTF");
    EXPECT_EQ(U32(bytes, 4), 2u);
    EXPECT_EQ(U32(bytes, 8), bytes.size());
    const uint32_t jsonLength = U32(bytes, 12);
    EXPECT_EQ(jsonLength % 4, 0u);
    EXPECT_EQ(bytes.substr(16, 4), "JSON");
    glb.json = bytes.substr(20, jsonLength);
    const std::size_t bin = 20 + jsonLength;
    EXPECT_EQ(U32(bytes, bin), bytes.size() - bin - 8);
    EXPECT_EQ(bytes.substr(bin + 4, 4), std::string("BIN\0", 4));
    glb.bin = bytes.substr(bin + 8);
    return glb;
}

// The glb of mesh, encoded for options with image (if any).
std::string Write(const PreparedMesh& mesh, const OutputOptions& options,
                  const GlbImage* image = nullptr) {
    std::string bytes;
    OutputBuffer out(bytes);
    const Fault fault = WriteGlbDocument(out, mesh, options, image);
    EXPECT_FALSE(fault) << fault.text;
    EXPECT_TRUE(out.Flush());
    return bytes;
}

// The glb of grid's mesh prepared for options.
std::string Write(const TerrainGrid& grid, const OutputOptions& options,
                  const GlbImage* image = nullptr) {
    return Write(MeshOf(grid, options), options, image);
}

// The numbers of every line of the VRML list that follows opening, in order.
std::vector<double> VrmlNumbers(const std::string& vrml, const std::string& opening) {
    std::vector<double> numbers;
    std::size_t at = vrml.find(opening);
    if (at == std::string::npos) return numbers;
    const std::size_t end = vrml.find("\t]", at);
    at += opening.size();
    while (at < end) {
        while (at < end &&
               (vrml[at] == ' ' || vrml[at] == '\t' || vrml[at] == ',' || vrml[at] == '\n')) {
            ++at;
        }
        if (at >= end) break;
        double value = 0;
        const auto result = std::from_chars(vrml.data() + at, vrml.data() + end, value);
        if (result.ec != std::errc()) break;
        numbers.push_back(value);
        at = static_cast<std::size_t>(result.ptr - vrml.data());
    }
    return numbers;
}

// The numbers of the array after "key": at or after from, in order; empty when there is none.
std::vector<double> JsonNumbers(const std::string& json, const std::string& key,
                                std::size_t from = 0) {
    std::vector<double> numbers;
    if (from == std::string::npos) return numbers;
    const std::string opening = "\"" + key + "\":[";
    std::size_t at = json.find(opening, from);
    if (at == std::string::npos) return numbers;
    const char* p = json.data() + at + opening.size();
    const char* end = json.data() + json.size();
    while (p < end && *p != ']') {
        double value = 0;
        const auto result = std::from_chars(p, end, value);
        if (result.ec != std::errc()) return {};
        numbers.push_back(value);
        p = result.ptr;
        if (p < end && *p == ',') ++p;
    }
    return numbers;
}

// The number after "key": at or after from; NaN when there is none.
double JsonNumber(const std::string& json, const std::string& key, std::size_t from = 0) {
    const std::string opening = "\"" + key + "\":";
    const std::size_t at = from == std::string::npos ? from : json.find(opening, from);
    double value = std::nan("");
    if (at != std::string::npos) {
        std::from_chars(json.data() + at + opening.size(), json.data() + json.size(), value);
    }
    return value;
}

OutputOptions AllParts(int cols, int rows) {
    OutputOptions options;
    options.outCols = cols;
    options.outRows = rows;
    options.exaggeration = 2.5;
    options.writeNormals = true;
    options.writeTexCoords = true;
    return options;
}

}  // namespace

TEST(GlbWriter, SameVerticesAndTrianglesAsTheVrmlFile) {
    // A coast: sea in the western columns, land rising steeply eastward and southward, so that
    // the normals slant both ways and a lost sign shows.
    const TerrainGrid grid =
        RegularGrid(23, 17, [](int i, int j) { return i < 4 ? -0.001 : 0.02 * i + 0.01 * j; });
    for (const bool sea : {true, false}) {
        for (const bool hypsometric : {false, true}) {
            OutputOptions options = AllParts(20, 13);
            options.writeSea = sea;
            options.hypsometric = hypsometric;
            const PreparedMesh mesh = MeshOf(grid, options);
            const Glb glb = Chunks(Write(mesh, options));
            const std::string vrml =
                Captured([&](OutputBuffer& out) { WriteVrmlDocument(out, mesh, options); });
            const std::vector<double> points = VrmlNumbers(vrml, "\tCoordinate3 {\n\tpoint [\n");
            const std::vector<double> normals = VrmlNumbers(vrml, "\tvector [\n");
            const std::vector<double> texCoords =
                VrmlNumbers(vrml, "\tTextureCoordinate2 {\n\tpoint [\n");
            const std::vector<double> faces = VrmlNumbers(vrml, "\tcoordIndex [\n");
            const std::size_t n = 20 * 13;
            ASSERT_EQ(points.size(), 3 * n);
            ASSERT_EQ(glb.bin.size() >= n * 32, true);
            // The normals slant: a sign lost in x or z cannot pass unnoticed.
            EXPECT_GT(std::fabs(normals[3 * 30]), 0.1);
            EXPECT_GT(std::fabs(normals[3 * 30 + 2]), 0.1);
            for (std::size_t k = 0; k < n; ++k) {
                // VRML keeps x and turns z; glTF turns x and keeps z, in metres.
                EXPECT_NEAR(F32(glb.bin, 12 * k), -points[3 * k] * 1000, 1e-3) << k;
                EXPECT_NEAR(F32(glb.bin, 12 * k + 4), points[3 * k + 1] * 1000, 1e-3) << k;
                EXPECT_NEAR(F32(glb.bin, 12 * k + 8), -points[3 * k + 2] * 1000, 1e-3) << k;
                EXPECT_NEAR(F32(glb.bin, 12 * n + 12 * k), -normals[3 * k], 1e-6) << k;
                EXPECT_NEAR(F32(glb.bin, 12 * n + 12 * k + 4), normals[3 * k + 1], 1e-6) << k;
                EXPECT_NEAR(F32(glb.bin, 12 * n + 12 * k + 8), -normals[3 * k + 2], 1e-6) << k;
                EXPECT_NEAR(F32(glb.bin, 24 * n + 8 * k), texCoords[2 * k], 1e-6) << k;
                EXPECT_NEAR(F32(glb.bin, 24 * n + 8 * k + 4), 1 - texCoords[2 * k + 1], 1e-6) << k;
            }
            // Triangles: the VRML list is a, b, c, -1 each; the glTF one 16-bit a, b, c.
            ASSERT_EQ(faces.size() % 4, 0u);
            const std::size_t triangles = faces.size() / 4;
            EXPECT_EQ(triangles < 2 * 19 * 12, !sea);
            const std::string count = "\"count\":" + std::to_string(3 * triangles);
            EXPECT_NE(glb.json.find("\"componentType\":5123," + count), std::string::npos)
                << glb.json;
            for (std::size_t t = 0; t < triangles; ++t) {
                for (int corner = 0; corner < 3; ++corner) {
                    const std::size_t at = 32 * n + 2 * (3 * t + corner);
                    const unsigned index = static_cast<unsigned char>(glb.bin[at]) |
                                           static_cast<unsigned char>(glb.bin[at + 1]) << 8;
                    ASSERT_EQ(index, faces[4 * t + corner]) << t;
                }
            }
        }
    }
}

TEST(GlbWriter, MetresEastNorthAndTheSheetCentre) {
    // 50 m cells: column 0 lies west, row 0 north; the height rises to the east.
    const TerrainGrid grid = RegularGrid(10, 12, [](int i, int) { return 0.01 * i; });
    OutputOptions options;
    options.outCols = 10;
    options.outRows = 12;
    options.exaggeration = 3.0;
    const Glb glb = Chunks(Write(grid, options));
    auto position = [&](int r, int c, int axis) {
        return F32(glb.bin, 12 * (r * 10 + c) + 4 * axis);
    };
    // The sheet spans 500 m by 600 m around the origin; the points sit half a cell in.
    EXPECT_FLOAT_EQ(position(0, 0, 0), -250.0f);
    EXPECT_FLOAT_EQ(position(0, 9, 0), 200.0f);
    EXPECT_FLOAT_EQ(position(0, 0, 2), -250.0f);  // north is -Z
    EXPECT_FLOAT_EQ(position(11, 0, 2), 300.0f);
    EXPECT_FLOAT_EQ(position(5, 9, 1), 270.0f);  // 90 m times 3
    EXPECT_NE(glb.json.find("\"min\":[-250,0,-250],\"max\":[200,270,300]"), std::string::npos)
        << glb.json;
    EXPECT_EQ(glb.json.find("NORMAL"), std::string::npos);
    EXPECT_EQ(glb.json.find("TEXCOORD_0"), std::string::npos);
}

TEST(GlbWriter, IndicesWidenOnlyWhenSixteenBitsDoNotSuffice) {
    const TerrainGrid grid = RegularGrid(256, 257, [](int, int) { return 0.1; });
    const struct {
        int cols, rows;
        int componentType;
    } cases[] = {{255, 257, 5123}, {256, 256, 5125}, {10, 10, 5123}};
    for (const auto& c : cases) {
        OutputOptions options;
        options.outCols = c.cols;
        options.outRows = c.rows;
        const Glb glb = Chunks(Write(grid, options));
        const std::string accessor =
            "\"componentType\":" + std::to_string(c.componentType) +
            ",\"count\":" + std::to_string(6 * (c.cols - 1) * (c.rows - 1));
        EXPECT_NE(glb.json.find(accessor), std::string::npos) << c.cols << "x" << c.rows;
        // The last triangle's last corner is the last vertex.
        const std::size_t size = c.componentType == 5123 ? 2 : 4;
        const std::size_t end = 12 * c.cols * c.rows + size * 6 * (c.cols - 1) * (c.rows - 1);
        const uint32_t last = size == 2 ? (U32(glb.bin, end - 4) >> 16) : U32(glb.bin, end - 4);
        EXPECT_EQ(last, static_cast<uint32_t>(c.cols * c.rows - 1));
    }
}

// The light keeps its direction relative to the viewer's first camera: the VRML's direction
// taken in glTF's frame as it is, which turns it half a circle relative to the terrain (the
// VRML's light from the north, azimuth 180, comes from the south, where viewers look from).
// Its intensity is in lux, pi at 100.
TEST(GlbWriter, LightShinesFromTheViewersSide) {
    const TerrainGrid grid = RegularGrid(10, 10, [](int, int) { return 0.1; });
    const struct {
        int azimuth, altitude;
    } cases[] = {{180, 30}, {0, 45}, {90, 0}, {0, 0}, {270, 90}, {359, 1}};
    for (const auto& c : cases) {
        OutputOptions options;
        options.outCols = 10;
        options.outRows = 10;
        options.intensity = 55;
        options.azimuth = c.azimuth;
        options.altitude = c.altitude;
        const Glb glb = Chunks(Write(grid, options));
        EXPECT_NE(glb.json.find("\"type\":\"directional\",\"intensity\":1.7278759594743862"),
                  std::string::npos);
        const std::vector<double> q =
            JsonNumbers(glb.json, "rotation", glb.json.find("\"name\":\"light\""));
        ASSERT_EQ(q.size(), 4u);
        // -Z turned by q: the light's direction in glTF's frame.
        const double x = q[0], y = q[1], z = q[2], w = q[3];
        const double d[3] = {-(2 * (x * z + w * y)), -(2 * (y * z - w * x)),
                             -(1 - 2 * (x * x + y * y))};
        // The VRML direction, not turned.
        const double a = c.azimuth * 0.017453292519943295;
        const double l = c.altitude * 0.017453292519943295;
        const double vrml[3] = {-std::sin(a) * std::cos(l), -std::sin(l),
                                std::cos(a) * std::cos(l)};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(d[k], vrml[k], 1e-9) << c.azimuth << "/" << c.altitude;
        EXPECT_NEAR(x * x + y * y + z * z + w * w, 1.0, 1e-11);  // twelve decimals a component
    }
    // Azimuth 180 lights the slopes that face +Z, south, where viewers look from.
    OutputOptions usual;
    usual.outCols = 10;
    usual.outRows = 10;
    const Glb lit = Chunks(Write(grid, usual));
    const std::vector<double> q =
        JsonNumbers(lit.json, "rotation", lit.json.find("\"name\":\"light\""));
    ASSERT_EQ(q.size(), 4u);
    EXPECT_GT(1 - 2 * (q[0] * q[0] + q[1] * q[1]), 0.5);  // the light travels towards -Z

    OutputOptions dark;
    dark.outCols = 10;
    dark.outRows = 10;
    dark.intensity = 0;
    const Glb glb = Chunks(Write(grid, dark));
    EXPECT_EQ(glb.json.find("KHR_lights_punctual"), std::string::npos);
    EXPECT_NE(glb.json.find("\"scenes\":[{\"nodes\":[0,1]}]"), std::string::npos);
    EXPECT_NE(glb.json.find("{\"name\":\"camera\",\"camera\":0,"), std::string::npos);
}

// The camera the glb carries is the preview's first view of the same model (OrbitCamera's
// home, turned into glTF's frame and metres): from the south, looking down at the middle of
// the model, the whole model between its near and far planes.
TEST(GlbWriter, CameraShowsThePreviewsFirstView) {
    const struct {
        const char* name;
        int cols, rows;
        double exaggeration;
        std::function<double(int, int)> height;  // km
    } cases[] = {
        {"slope up to the north-east", 30, 20, 1.0,
         [](int i, int j) { return 0.01 * i - 0.02 * j; }},
        {"peak, exaggerated", 40, 40, 2.5,
         [](int i, int j) {
             return 0.8 * std::exp(-((i - 25) * (i - 25) + (j - 10) * (j - 10)) / 50.0);
         }},
        {"flat at sea level", 10, 10, 1.0, [](int, int) { return 0.0; }},
        {"narrow strip", 200, 10, 0.0, [](int i, int) { return 0.001 * i; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TerrainGrid grid = RegularGrid(c.cols, c.rows, c.height);
        OutputOptions options;
        options.outCols = c.cols;
        options.outRows = c.rows;
        options.exaggeration = c.exaggeration;
        const PreparedMesh mesh = MeshOf(grid, options);
        const Glb glb = Chunks(Write(mesh, options));

        const std::size_t node = glb.json.find("{\"name\":\"camera\",\"camera\":0,");
        ASSERT_NE(node, std::string::npos);
        const std::vector<double> q = JsonNumbers(glb.json, "rotation", node);
        const std::vector<double> t = JsonNumbers(glb.json, "translation", node);
        ASSERT_EQ(q.size(), 4u);
        ASSERT_EQ(t.size(), 3u);
        const std::size_t lens = glb.json.find("\"cameras\":[{\"type\":\"perspective\"");
        ASSERT_NE(lens, std::string::npos);
        EXPECT_DOUBLE_EQ(JsonNumber(glb.json, "yfov", lens), 30 * 0.017453292519943295);
        const double znear = JsonNumber(glb.json, "znear", lens);
        const double zfar = JsonNumber(glb.json, "zfar", lens);
        EXPECT_EQ(glb.json.find("aspectRatio"), std::string::npos);  // the viewer's window's

        // The preview's camera for the same model, in its frame (km, x west, z north).
        ModelBox box;
        bool first = true;
        for (const GridVertex& v : mesh.vertices) {
            const std::array<double, 3> p = mesh.ModelPoint(v);
            for (int k = 0; k < 3; ++k) {
                if (first || p[k] < box.low[k]) box.low[k] = p[k];
                if (first || p[k] > box.high[k]) box.high[k] = p[k];
            }
            first = false;
        }
        const Matrix4 m = CameraView(HomeCamera(), box, 400, 300).modelView;
        const double eye[3] = {-(m[0] * m[12] + m[1] * m[13] + m[2] * m[14]),
                               -(m[4] * m[12] + m[5] * m[13] + m[6] * m[14]),
                               -(m[8] * m[12] + m[9] * m[13] + m[10] * m[14])};
        const double forward[3] = {-m[2], -m[6], -m[10]};
        // Turned into glTF's frame (x east, z south) and metres.
        const double at[3] = {-eye[0] * 1000, eye[1] * 1000, -eye[2] * 1000};
        const double look[3] = {-forward[0], forward[1], -forward[2]};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(t[k], at[k], 0.002) << k;
        // -Z turned by q, the direction glTF's camera looks in.
        const double x = q[0], y = q[1], z = q[2], w = q[3];
        const double d[3] = {-(2 * (x * z + w * y)), -(2 * (y * z - w * x)),
                             -(1 - 2 * (x * x + y * y))};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k], look[k], 1e-9) << k;
        EXPECT_NEAR(x * x + y * y + z * z + w * w, 1.0, 1e-11);
        // Its up stays up: no roll.
        EXPECT_GT(1 - 2 * (x * x + z * z), 0.0);
        EXPECT_GT(t[2], 0.0);  // south of the model

        // Every corner of POSITION's bounds lies between the planes, along the view.
        const std::vector<double> low = JsonNumbers(glb.json, "min");
        const std::vector<double> high = JsonNumbers(glb.json, "max");
        ASSERT_EQ(low.size(), 3u);
        ASSERT_EQ(high.size(), 3u);
        EXPECT_GT(znear, 0.0);
        for (int corner = 0; corner < 8; ++corner) {
            double depth = 0;
            for (int k = 0; k < 3; ++k) {
                const double p = (corner >> k & 1) ? high[k] : low[k];
                depth += (p - t[k]) * d[k];
            }
            EXPECT_GT(depth, znear) << corner;
            EXPECT_LT(depth, zfar) << corner;
        }
    }
}

// Rough, not metallic, and below white unless an image gives the colours.
TEST(GlbWriter, MaterialIsGreyUnlessAnImageColoursIt) {
    const TerrainGrid grid = RegularGrid(10, 10, [](int i, int) { return 0.01 * i; });
    GlbImage ramp;
    ramp.bytes = "\x89PNG\r\n\x1a\n ramp";
    ramp.mimeType = "image/png";
    ramp.heightRamp = true;
    const struct {
        const char* name;
        bool texCoords, hypsometric;
        const char* texture;
        const GlbImage* image;
        const char* factor;
    } cases[] = {
        {"plain", false, false, "", nullptr, "[0.25,0.25,0.25,1]"},
        {"texture coordinates without a texture", true, false, "", nullptr, "[0.25,0.25,0.25,1]"},
        {"texture referred to by name", true, false, "relief.png", nullptr, "[1,1,1,1]"},
        {"height ramp", true, true, "", &ramp, "[1,1,1,1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputOptions options;
        options.outCols = 10;
        options.outRows = 10;
        options.writeTexCoords = c.texCoords;
        options.hypsometric = c.hypsometric;
        options.textureName = c.texture;
        const Glb glb = Chunks(Write(grid, options, c.image));
        EXPECT_NE(glb.json.find(std::string("\"baseColorFactor\":") + c.factor), std::string::npos);
        EXPECT_NE(glb.json.find("\"metallicFactor\":0,\"roughnessFactor\":1"), std::string::npos);
    }
}

TEST(GlbWriter, NormalsOfUnitLengthEvenWhereTheMeshHasNone) {
    // Whatever normals the mesh it is given holds: none at all, or one not of unit length.
    const PreparedMesh mesh = HandMesh(10, 10, [](GridVertex& v, int c, int r) {
        v.x = 0.05f * c;
        v.z = 0.05f * r;
        if (r == 0 && c == 0) v.ny = 0;
        if (r == 0 && c == 1) {
            v.nx = 3;
            v.ny = 4;
        }
    });
    const Glb glb = Chunks(Write(mesh, AllParts(10, 10)));
    const std::size_t normals = 12 * 100;
    EXPECT_FLOAT_EQ(F32(glb.bin, normals + 0), 0.0f);
    EXPECT_FLOAT_EQ(F32(glb.bin, normals + 4), 1.0f);
    EXPECT_FLOAT_EQ(F32(glb.bin, normals + 12), -0.6f);
    EXPECT_FLOAT_EQ(F32(glb.bin, normals + 16), 0.8f);
}

// The image as the converter reads it (ReadTextureImage) is embedded; without one the model
// names the texture. Which file is read, and what the report says, is the service's part
// (tests/convert).
TEST(GlbWriter, TextureEmbeddedOrNamed) {
    const TerrainGrid grid = RegularGrid(10, 10, [](int, int) { return 0.1; });
    const std::string folder = TempPath("textures/");
    std::filesystem::create_directories(folder);
    // A 4 x 4 picture in each type the dialog offers; GIF as a hand-made 1 x 1 file.
    unsigned char pixels[4 * 4 * 3];
    for (int k = 0; k < 48; ++k) pixels[k] = static_cast<unsigned char>(k * 5);
    ASSERT_NE(stbi_write_png((folder + "relief.png").c_str(), 4, 4, 3, pixels, 12), 0);
    ASSERT_NE(stbi_write_jpg((folder + "relief.jpg").c_str(), 4, 4, 3, pixels, 90), 0);
    ASSERT_NE(stbi_write_bmp((folder + "relief.bmp").c_str(), 4, 4, 3, pixels), 0);
    const char gif[] =
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00"
        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
    std::ofstream(folder + "relief.gif", std::ios::binary).write(gif, sizeof gif - 1);
    std::ofstream(folder + "broken.gif", std::ios::binary) << "GIF89a and nothing more";
    // A PNG's signature and then anything: no viewer can show it.
    std::ofstream(folder + "garbage.png", std::ios::binary) << "\x89PNG\r\n\x1a\n and nothing more";

    const struct {
        const char* name;
        bool texCoords;
        const char* image;  // what the images array holds
        bool asIs;          // the file's bytes embedded unchanged
    } cases[] = {
        {"relief.png", true, "\"mimeType\":\"image/png\"", true},
        {"relief.jpg", true, "\"mimeType\":\"image/jpeg\"", true},
        {"relief.bmp", true, "\"mimeType\":\"image/png\"", false},
        {"relief.gif", true, "\"mimeType\":\"image/png\"", false},
        {"missing.gif", true, "\"uri\":\"missing.gif\"", false},
        {"broken.gif", true, "\"uri\":\"broken.gif\"", false},
        {"garbage.png", true, "\"uri\":\"garbage.png\"", false},
        {"地形 1.png", true, "\"uri\":\"%E5%9C%B0%E5%BD%A2%201.png\"", false},
        {"relief.png", false, nullptr, false},  // nothing to map it with
        {"a.gi", true, nullptr, false},         // too short a name, as for the VRML file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputOptions options;
        options.outCols = 10;
        options.outRows = 10;
        options.textureName = c.name;
        options.writeTexCoords = c.texCoords;
        // As the service does: an image only when the glb wants one.
        std::optional<GlbImage> image;
        if (GlbWantsImage(options)) {
            if (Result<EmbeddedImage> read = ReadTextureImage(folder + c.name)) {
                image = GlbImage{read->bytes, read->mimeType};
            }
        }
        EXPECT_EQ(GlbWantsImage(options), c.image != nullptr);
        const Glb glb = Chunks(Write(grid, options, image ? &*image : nullptr));
        if (!c.image) {
            EXPECT_EQ(glb.json.find("\"images\""), std::string::npos);
            EXPECT_EQ(glb.json.find("baseColorTexture"), std::string::npos);
            continue;
        }
        EXPECT_NE(glb.json.find(c.image), std::string::npos) << glb.json;
        EXPECT_NE(glb.json.find("\"baseColorTexture\":{\"index\":0}"), std::string::npos);
        const bool named = std::string(c.image).rfind("\"uri\"", 0) == 0;
        EXPECT_EQ(image.has_value(), !named);
        if (named) continue;
        // The image is the binary chunk's last view: after 100 points and 100 coordinates,
        // and the indices of 162 triangles.
        const std::size_t start = 100 * 12 + 100 * 8 + 162 * 3 * 2;
        const std::string file = ReadWholeFile(folder + c.name);
        if (c.asIs) {
            EXPECT_EQ(glb.bin.substr(start, file.size()), file);
            continue;
        }
        int width = 0, height = 0, channels = 0, fileWidth = 0, fileHeight = 0;
        stbi_uc* embedded = stbi_load_from_memory(
            reinterpret_cast<const stbi_uc*>(glb.bin.data() + start),
            static_cast<int>(glb.bin.size() - start), &width, &height, &channels, 3);
        stbi_uc* original = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()),
                                                  static_cast<int>(file.size()), &fileWidth,
                                                  &fileHeight, &channels, 3);
        ASSERT_TRUE(embedded && original);
        EXPECT_EQ(glb.bin.substr(start, 8), "\x89PNG\r\n\x1a\n");
        ASSERT_EQ(width, fileWidth);
        ASSERT_EQ(height, fileHeight);
        EXPECT_EQ(std::memcmp(embedded, original, static_cast<std::size_t>(width) * height * 3), 0);
        stbi_image_free(embedded);
        stbi_image_free(original);
    }
    std::filesystem::remove_all(folder);
}

TEST(GlbWriter, SameInputSameBytesAndNothingForAnEmptyMesh) {
    const TerrainGrid grid =
        RegularGrid(31, 17, [](int i, int j) { return 0.001 * ((i * j) % 37); });
    OutputOptions options = AllParts(25, 17);
    options.writeSea = false;
    EXPECT_TRUE(Write(grid, options) == Write(grid, options));

    options.outCols = 0;
    const PreparedMesh empty = MeshOf(grid, options);
    ASSERT_TRUE(empty.Empty());
    std::string bytes;
    OutputBuffer out(bytes);
    const Fault refused = WriteGlbDocument(out, empty, options, nullptr);
    EXPECT_EQ(refused.kind, FaultKind::CannotWrite);
    EXPECT_EQ(refused.text, "cannot write: the model has no points");
    EXPECT_EQ(GlbDocumentBytes(empty, options, nullptr).Failure().kind, FaultKind::CannotWrite);
    EXPECT_TRUE(out.Flush());
    EXPECT_EQ(bytes, "");
}

TEST(JsonWriter, PlacesCommasAndEscapes) {
    JsonWriter json;
    json.BeginObject();
    json.Key("a\"b");
    json.BeginArray();
    json.Int(-3);
    json.Number(0.1f);
    json.Number(1e300 * 1e300);
    json.String("x\\y\n地");
    json.Bool(false);
    json.BeginObject();
    json.EndObject();
    json.EndArray();
    json.Key("c");
    json.Number(-0.0);
    json.EndObject();
    // A float widened to double reads back as exactly that float.
    EXPECT_EQ(json.Text(),
              "{\"a\\\"b\":[-3,0.10000000149011612,0,\"x\\\\y\\u000a地\",false,{}],\"c\":-0}");
}

TEST(GlbWriter, SameFileOnAnyNumberOfThreads) {
    // Dozens of pieces of each attribute and of the indices, on several threads: every vertex
    // and every index must be the one a single thread puts there, the land mask's triangles
    // as the VRML file lists them.
    const TerrainGrid grid = RegularGrid(
        400, 300, [](int i, int j) { return i + j < 150 ? -0.001 : 0.002 * (i % 17) + 0.01 * j; });
    OutputOptions options = AllParts(400, 300);
    options.writeSea = false;
    options.hypsometric = true;
    const PreparedMesh mesh = MeshOf(grid, options);
    auto on = [&](int workers) {
        return Captured([&](OutputBuffer& out) {
            out.UseWorkers(workers);
            EXPECT_FALSE(WriteGlbDocument(out, mesh, options, nullptr));
        });
    };
    const std::string one = on(1);
    const Glb glb = Chunks(one);
    const std::string vrml = Captured([&](OutputBuffer& out) {
        out.UseWorkers(1);
        WriteVrmlDocument(out, mesh, options);
    });
    const std::vector<double> points = VrmlNumbers(vrml, "\tCoordinate3 {\n\tpoint [\n");
    const std::vector<double> faces = VrmlNumbers(vrml, "\tcoordIndex [\n");
    const std::size_t n = 400 * 300;
    ASSERT_EQ(points.size(), 3 * n);
    for (std::size_t k = 0; k < n; k += 7) {
        ASSERT_NEAR(F32(glb.bin, 12 * k), -points[3 * k] * 1000, 1e-3) << k;
        ASSERT_NEAR(F32(glb.bin, 12 * k + 8), -points[3 * k + 2] * 1000, 1e-3) << k;
    }
    // 32-bit indices after the three attributes (120000 vertices need more than 16 bits).
    const std::size_t triangles = faces.size() / 4;
    ASSERT_GT(triangles, 100000u);
    ASSERT_EQ(glb.bin.size(), 32 * n + 12 * triangles);
    for (std::size_t t = 0; t < triangles; ++t) {
        for (int corner = 0; corner < 3; ++corner) {
            ASSERT_EQ(U32(glb.bin, 32 * n + 4 * (3 * t + corner)), faces[4 * t + corner]) << t;
        }
    }
    for (int workers : {2, 3, 5}) EXPECT_TRUE(on(workers) == one) << workers << " threads";

    // A listed mesh's triangles, in parts of listed triangles: the same triangles again, listed.
    PreparedMesh listed = mesh;
    std::vector<uint32_t> all;
    for (std::size_t t = 0; t < triangles; ++t) {
        for (int corner = 0; corner < 3; ++corner)
            all.push_back(static_cast<uint32_t>(faces[4 * t + corner]));
    }
    std::vector<uint32_t> points32(n);
    for (std::size_t k = 0; k < n; ++k) points32[k] = static_cast<uint32_t>(k);
    listed.listed = true;
    listed.land = std::vector<unsigned char>{};
    listed.points = std::move(points32);
    listed.triangles = std::move(all);
    auto listedOn = [&](int workers) {
        return Captured([&](OutputBuffer& out) {
            out.UseWorkers(workers);
            EXPECT_FALSE(WriteGlbDocument(out, listed, options, nullptr));
        });
    };
    const std::string listedOne = listedOn(1);
    EXPECT_TRUE(Chunks(listedOne).bin == glb.bin);
    for (int workers : {2, 3}) EXPECT_TRUE(listedOn(workers) == listedOne) << workers;
}
