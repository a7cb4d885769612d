// Models of the ground as it is, in every format the converter writes: rows of a mesh file
// without data stay in their place, the island of a real DEM10B tile is land, and a river's
// gaps are filled unless --keep-gaps asks for holes.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ConvertCommand.h"
#include "GsiTestFiles.h"
#include "MeshGenerator.h"
#include "TestFiles.h"

namespace {

// Points and triangles as a format holds them, in its own frame and units.
struct Model {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<uint32_t, 3>> triangles;
};

uint32_t U32(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k) value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
    return value;
}

float F32(const std::string& bytes, std::size_t at) {
    const uint32_t bits = U32(bytes, at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The numbers between opening and the next "]", in order.
std::vector<double> NumbersAfter(const std::string& text, const std::string& opening) {
    std::vector<double> numbers;
    std::size_t at = text.find(opening);
    if (at == std::string::npos) return numbers;
    at += opening.size();
    const std::size_t end = text.find(']', at);
    while (at < end) {
        const char c = text[at];
        if (c != '-' && (c < '0' || c > '9')) {
            ++at;
            continue;
        }
        double value = 0;
        const auto result = std::from_chars(text.data() + at, text.data() + end, value);
        numbers.push_back(value);
        at = static_cast<std::size_t>(result.ptr - text.data());
    }
    return numbers;
}

// VRML: the Coordinate3 points (km, y up) and the faces of the IndexedFaceSet.
Model ReadVrml(const std::string& text) {
    Model model;
    const std::vector<double> points = NumbersAfter(text, "Coordinate3 {\n\tpoint [");
    for (std::size_t k = 0; k + 2 < points.size(); k += 3)
        model.points.push_back({points[k], points[k + 1], points[k + 2]});
    const std::vector<double> faces = NumbersAfter(text, "coordIndex [");
    for (std::size_t k = 0; k + 3 < faces.size(); k += 4) {
        EXPECT_EQ(faces[k + 3], -1);
        model.triangles.push_back({static_cast<uint32_t>(faces[k]),
                                   static_cast<uint32_t>(faces[k + 1]),
                                   static_cast<uint32_t>(faces[k + 2])});
    }
    return model;
}

// The number after key's n-th occurrence (from 0) in json.
long long JsonNumber(const std::string& json, const std::string& key, int n) {
    std::size_t at = 0;
    for (int k = 0; k <= n; ++k) {
        at = json.find("\"" + key + "\":", at);
        if (at == std::string::npos) return -1;
        at += key.size() + 3;
    }
    return std::atoll(json.c_str() + at);
}

// Binary glTF as the converter writes it without normals or texture coordinates: the
// POSITION accessor (metres, y up) first, then the indices, each with its buffer view.
Model ReadGlb(const std::string& bytes) {
    Model model;
    if (bytes.size() < 28 || bytes.compare(0, 4, "glTF") != 0) {
        ADD_FAILURE() << "not a glb";
        return model;
    }
    const uint32_t jsonLength = U32(bytes, 12);
    const std::string json = bytes.substr(20, jsonLength);
    const std::size_t bin = 20 + jsonLength + 8;
    const long long points = JsonNumber(json, "count", 0);
    const long long indices = JsonNumber(json, "count", 1);
    const long long indexType = JsonNumber(json, "componentType", 1);
    const long long indexStart = JsonNumber(json, "byteOffset", 1);
    EXPECT_EQ(JsonNumber(json, "POSITION", 0), 0) << json;
    EXPECT_EQ(JsonNumber(json, "byteOffset", 0), 0) << json;
    for (long long k = 0; k < points; ++k) {
        const std::size_t at = bin + 12 * static_cast<std::size_t>(k);
        model.points.push_back({F32(bytes, at), F32(bytes, at + 4), F32(bytes, at + 8)});
    }
    const std::size_t width = indexType == 5123 ? 2 : 4;
    std::vector<uint32_t> index;
    for (long long k = 0; k < indices; ++k) {
        const std::size_t at = bin + static_cast<std::size_t>(indexStart) + width * k;
        index.push_back(width == 2 ? static_cast<unsigned char>(bytes[at]) |
                                         static_cast<unsigned char>(bytes[at + 1]) << 8
                                   : U32(bytes, at));
    }
    for (std::size_t k = 0; k + 2 < index.size(); k += 3)
        model.triangles.push_back({index[k], index[k + 1], index[k + 2]});
    return model;
}

// Binary STL: three corners of each facet (millimetres, z up).
Model ReadStl(const std::string& bytes) {
    Model model;
    const uint32_t facets = bytes.size() >= 84 ? U32(bytes, 80) : 0;
    EXPECT_EQ(bytes.size(), 84 + 50 * std::size_t{facets});
    for (uint32_t f = 0; f < facets && 84 + 50 * std::size_t{f + 1} <= bytes.size(); ++f) {
        for (int corner = 0; corner < 3; ++corner) {
            const std::size_t at = 84 + 50 * std::size_t{f} + 12 + 12 * corner;
            model.points.push_back({F32(bytes, at), F32(bytes, at + 4), F32(bytes, at + 8)});
        }
        model.triangles.push_back({3 * f, 3 * f + 1, 3 * f + 2});
    }
    return model;
}

// How many triangles face up, down and sideways along the axis up (their corners taken
// counter-clockwise, as every one of these formats takes a front face).
struct Facing {
    int up = 0;
    int down = 0;
    int side = 0;
};
Facing FacingOf(const Model& model, int up) {
    Facing facing;
    for (const auto& t : model.triangles) {
        const auto& a = model.points[t[0]];
        const auto& b = model.points[t[1]];
        const auto& c = model.points[t[2]];
        const std::array<double, 3> u = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const std::array<double, 3> v = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const std::array<double, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                         u[0] * v[1] - u[1] * v[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const double along = length > 0 ? n[up] / length : 0.0;
        if (along > 1e-6) {
            ++facing.up;
        } else if (along < -1e-6) {
            ++facing.down;
        } else {
            ++facing.side;
        }
    }
    return facing;
}

class GroundModel : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = ::testing::TempDir() + "ground-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(std::system(("rm -rf '" + folder_ + "'").c_str()), 0);
        ASSERT_EQ(::mkdir(folder_.c_str(), 0777), 0);
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // Converts with the given arguments to output and returns the file's bytes.
    std::string Convert(std::vector<std::string> arguments, const std::string& output) {
        arguments.insert(arguments.begin(), {"-o", output});
        std::ostringstream out, err;
        EXPECT_EQ(RunConvertCommand(arguments, out, err), 0) << err.str();
        return ReadWholeFile(output);
    }

    std::string folder_;
};

}  // namespace

// A 200 x 150 mesh file with 40 rows flagged as having no data line, written at 120 x 90: in
// every format every surface triangle faces up (the rows no longer drop to the origin), and in
// the VRML and the glb no two points share a horizontal place. In the STL solid, the surface
// faces up, the base down and the walls sideways, one triangle each per edge step.
TEST_F(GroundModel, RowsWithoutDataStayInPlace) {
    MeshOptions options;
    options.cols = 200;
    options.rows = 150;
    for (int j = 3; j <= 120; j += 3) options.omittedRows.push_back(j);
    ASSERT_EQ(options.omittedRows.size(), 40u);
    const std::string input = Path("rows.mem");
    ASSERT_TRUE(WriteMeshFile(input, options));
    const int cells = 119 * 89;
    const int edgeSteps = 2 * 119 + 2 * 89;
    const struct {
        const char* extension;
        Model (*read)(const std::string&);
        int up;    // the up axis
        int x, z;  // the horizontal axes
        Facing expected;
        bool horizontalPlaces;  // one point per sample point, each in a place of its own
    } cases[] = {
        {"wrl", ReadVrml, 1, 0, 2, {2 * cells, 0, 0}, true},
        {"glb", ReadGlb, 1, 0, 2, {2 * cells, 0, 0}, true},
        {"stl", ReadStl, 2, 0, 1, {2 * cells, edgeSteps, 2 * edgeSteps}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string output = Path(std::string("rows.") + c.extension);
        const Model model = c.read(Convert({"--size", "120x90", input}, output));
        const Facing facing = FacingOf(model, c.up);
        EXPECT_EQ(facing.up, c.expected.up);
        EXPECT_EQ(facing.down, c.expected.down);
        EXPECT_EQ(facing.side, c.expected.side);
        if (!c.horizontalPlaces) continue;
        ASSERT_EQ(model.points.size(), 120u * 90u);
        std::set<std::pair<long long, long long>> places;
        for (const auto& p : model.points)
            places.insert({std::llround(p[c.x] * 1e5), std::llround(p[c.z] * 1e5)});
        EXPECT_EQ(places.size(), model.points.size());
    }
}

// The real DEM10B tile 3926-76 holds no land but an island labelled その他: with --no-sea the
// model is that island, not empty, and every height in it is one of the file's (in the VRML,
// km) or the sea marker at a corner of a coastal triangle.
TEST_F(GroundModel, IslandLabelledOtherMakesAModel) {
    const std::string zip = ReadTestData("FG-GML-3926-76-DEM10B-20161001.zip");
    const std::string input = Path("FG-GML-3926-76-DEM10B-20161001.zip");
    WriteBytes(input, zip);
    std::set<long long> fileHeights;  // in mm, as the VRML's six decimals of km give them
    const std::string document = UnzipOnlyMember(zip);
    for (std::size_t at = document.find("その他,"); at != std::string::npos;
         at = document.find("その他,", at + 1)) {
        fileHeights.insert(std::llround(std::atof(document.c_str() + at + 10) * 1000));
    }
    ASSERT_FALSE(fileHeights.empty());
    fileHeights.insert(-1000);  // the sea marker, -0.001 km

    const Model vrml = ReadVrml(Convert({"--no-sea", "--size", "200x150", input}, Path("i.wrl")));
    ASSERT_GT(vrml.triangles.size(), 0u);
    int land = 0;
    for (const auto& t : vrml.triangles) {
        for (const uint32_t corner : t) {
            const long long mm = std::llround(vrml.points[corner][1] * 1e6);
            EXPECT_EQ(fileHeights.count(mm), 1u) << mm << " mm";
            land += mm != -1000;
        }
    }
    EXPECT_GT(land, 0);
    const Model glb = ReadGlb(Convert({"--no-sea", input}, Path("i.glb")));
    EXPECT_GT(glb.triangles.size(), 0u);
}

// The river of the DEM5A tile 5238-74-00, at full size: filled, no point of the model is at
// the sea marker; with --keep-gaps its 302 points are, and --no-sea cuts them out.
TEST_F(GroundModel, KeepGapsLeavesTheRiverAsHoles) {
    const std::string input = Path("river.zip");
    WriteBytes(input, ReadTestData("FG-GML-5238-74-00-DEM5A-river.zip"));
    const auto seaPoints = [](const Model& model) {
        int count = 0;
        for (const auto& p : model.points) count += p[1] == -0.001;
        return count;
    };
    const Model filled = ReadVrml(Convert({"--size", "225x150", input}, Path("filled.wrl")));
    ASSERT_EQ(filled.points.size(), 225u * 150u);
    EXPECT_EQ(seaPoints(filled), 0);
    const Model kept =
        ReadVrml(Convert({"--keep-gaps", "--size", "225x150", input}, Path("kept.wrl")));
    EXPECT_EQ(seaPoints(kept), 302);
    const Model cut =
        ReadVrml(Convert({"--keep-gaps", "--no-sea", "--size", "225x150", input}, Path("cut.wrl")));
    EXPECT_LT(cut.triangles.size(), kept.triangles.size());
    const Model glbFilled = ReadGlb(Convert({"--size", "225x150", input}, Path("filled.glb")));
    const Model glbKept =
        ReadGlb(Convert({"--keep-gaps", "--size", "225x150", input}, Path("kept.glb")));
    const auto holes = [](const Model& model) {  // points at the sea marker, -1 m
        int count = 0;
        for (const auto& p : model.points) count += p[1] == -1.0;
        return count;
    };
    EXPECT_EQ(glbFilled.points.size(), 225u * 150u);
    EXPECT_EQ(holes(glbFilled), 0);
    EXPECT_EQ(holes(glbKept), 302);
}
