// A height far beyond any ground, times the height factor, passes the largest float: every
// format must still write finite numbers. The DEM reader refuses such a height outright; the
// writers' clamp is the last guard for any grid that holds one, so the grid is made here with
// it and written through the service as the fronts write one (FarModels.h). The files are read
// here as numbers; the programs people open them with read them in FarHeightsReadersTest
// (label readers), and Coin3D the VRML's far heights in CoinReadTest.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Conversion.h"
#include "FarModels.h"
#include "ModelFiles.h"
#include "ReadLittleEndian.h"
#include "StlWriter.h"
#include "TestFiles.h"

namespace {

// A 基盤地図情報 DEM document of cols x rows points whose tuple list is tuples, as the
// downloads write one (CR LF, tabs), on the corners of mesh 52387400.
std::string DemDocument(int cols, int rows, const std::vector<std::string>& tuples) {
    std::string list;
    for (const std::string& tuple : tuples) list += tuple + "\r\n";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<Dataset xmlns:gml=\"http://www.opengis.net/gml/3.2\"\r\n"
           "\txmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\" gml:id=\"Dataset1\">\r\n"
           "\t<DEM gml:id=\"DEM001\">\r\n"
           "\t\t<type>5mメッシュ（標高）</type>\r\n"
           "\t\t<mesh>52387400</mesh>\r\n"
           "\t\t<coverage gml:id=\"DEM001-3\">\r\n"
           "\t\t\t<gml:boundedBy><gml:Envelope srsName=\"fguuid:jgd2011.bl\">\r\n"
           "\t\t\t\t<gml:lowerCorner>35.25 138.5</gml:lowerCorner>\r\n"
           "\t\t\t\t<gml:upperCorner>35.258333333 138.5125</gml:upperCorner>\r\n"
           "\t\t\t</gml:Envelope></gml:boundedBy>\r\n"
           "\t\t\t<gml:gridDomain><gml:Grid dimension=\"2\" gml:id=\"DEM001-4\"><gml:limits>\r\n"
           "\t\t\t\t<gml:GridEnvelope><gml:low>0 0</gml:low><gml:high>" +
           std::to_string(cols - 1) + " " + std::to_string(rows - 1) +
           "</gml:high></gml:GridEnvelope>\r\n"
           "\t\t\t</gml:limits></gml:Grid></gml:gridDomain>\r\n"
           "\t\t\t<gml:rangeSet><gml:DataBlock>\r\n"
           "<gml:tupleList>\r\n" +
           list +
           "</gml:tupleList>\r\n"
           "\t\t\t</gml:DataBlock></gml:rangeSet>\r\n"
           "\t\t\t<gml:coverageFunction><gml:GridFunction>\r\n"
           "\t\t\t\t<gml:sequenceRule order=\"+x-y\">Linear</gml:sequenceRule>\r\n"
           "\t\t\t\t<gml:startPoint>0 0</gml:startPoint>\r\n"
           "\t\t\t</gml:GridFunction></gml:coverageFunction>\r\n"
           "\t\t</coverage>\r\n"
           "\t</DEM>\r\n"
           "</Dataset>\r\n";
}

// The numbers of the JSON array that follows key, e.g. "\"min\":[".
std::vector<double> JsonNumbers(const std::string& json, const std::string& key) {
    std::vector<double> numbers;
    std::size_t at = json.find(key);
    if (at == std::string::npos) return numbers;
    const char* p = json.data() + at + key.size();
    const char* end = json.data() + json.size();
    while (p < end && *p != ']') {
        double value = 0;
        const auto result = std::from_chars(p, end, value);
        if (result.ec != std::errc()) break;
        numbers.push_back(value);
        p = result.ptr;
        if (p < end && *p == ',') ++p;
    }
    return numbers;
}

constexpr double kLargest = kLargestFloat;

// The points of the VRML file's Coordinate3: every number finite and within the float range,
// and the highest (or lowest) height the expected extreme.
void CheckVrmlPoints(const std::string& text, int count, double expectedExtreme) {
    const std::size_t begin = text.find("\tCoordinate3 {\n\tpoint [\n");
    ASSERT_NE(begin, std::string::npos);
    const std::size_t end = text.find("\t]", begin);
    std::vector<double> values;
    const char* p = text.data() + begin + 23;
    while (p < text.data() + end) {
        while (*p == ' ' || *p == '\t' || *p == ',' || *p == '\n') ++p;
        if (p >= text.data() + end) break;
        double value = 0;
        const auto result = std::from_chars(p, text.data() + end, value);
        ASSERT_EQ(result.ec, std::errc()) << std::string(p, 40);
        values.push_back(value);
        p = result.ptr;
    }
    ASSERT_EQ(values.size(), 3u * count);
    double highest = -kLargest, lowest = kLargest;
    for (std::size_t k = 0; k < values.size(); ++k) {
        ASSERT_TRUE(std::isfinite(values[k])) << k;
        ASSERT_LE(std::fabs(values[k]), kLargest) << k;
        if (k % 3 == 1) {
            highest = std::max(highest, values[k]);
            lowest = std::min(lowest, values[k]);
        }
    }
    EXPECT_EQ(expectedExtreme > 0 ? highest : lowest, expectedExtreme);
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
}

void CheckGlb(const std::string& bytes, int count) {
    ASSERT_GE(bytes.size(), 28u);
    const uint32_t jsonLength = U32(bytes, 12);
    const std::string json = bytes.substr(20, jsonLength);
    const std::size_t bin = 20 + jsonLength + 8;
    // POSITION is the first accessor, on the binary chunk's first view.
    const std::vector<double> low = JsonNumbers(json, "\"min\":[");
    const std::vector<double> high = JsonNumbers(json, "\"max\":[");
    ASSERT_EQ(low.size(), 3u) << json;
    ASSERT_EQ(high.size(), 3u) << json;
    double seenLow[3] = {kLargest, kLargest, kLargest};
    double seenHigh[3] = {-kLargest, -kLargest, -kLargest};
    for (int k = 0; k < count; ++k) {
        for (int axis = 0; axis < 3; ++axis) {
            const float value = F32(bytes, bin + 12 * k + 4 * axis);
            ASSERT_TRUE(std::isfinite(value)) << "vertex " << k << " axis " << axis;
            seenLow[axis] = std::min<double>(seenLow[axis], value);
            seenHigh[axis] = std::max<double>(seenHigh[axis], value);
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_LE(low[axis], high[axis]) << axis;
        EXPECT_EQ(low[axis], seenLow[axis]) << axis;
        EXPECT_EQ(high[axis], seenHigh[axis]) << axis;
    }
}

void CheckStl(const std::string& bytes, int64_t facets) {
    ASSERT_EQ(bytes.size(), 84 + 50 * static_cast<std::size_t>(facets));
    for (std::size_t at = 84; at < bytes.size(); at += 50) {
        for (int k = 0; k < 12; ++k) {
            ASSERT_TRUE(std::isfinite(F32(bytes, at + 4 * k)))
                << "facet " << (at - 84) / 50 << " number " << k;
        }
    }
}

}  // namespace

TEST(FarHeights, AreClampedToTheFloatRangeInEveryFormat) {
    const std::string folder = FreshFolder("far");
    const struct {
        const char* tuple;
        double extreme;  // the VRML's highest (or, below zero, lowest) height, km
    } cases[] = {
        {"地表面,3.0e41", kLargest},
        {"地表面,-3.0e41", -kLargest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tuple);
        // The reader refuses the height where it stands.
        std::vector<std::string> tuples(12, "地表面,12.5");
        tuples[5] = c.tuple;
        const std::string input = folder + "/far.xml";
        PutFile(input, DemDocument(4, 3, tuples));
        const Result<TerrainGrid> refused = LoadTerrain({input});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.Failure().text, std::string("line 22: the height in \"") + c.tuple +
                                              "\" lies beyond 100 km of sea level");
        const std::vector<FarModel> models = WriteFarModels(folder, c.extreme);
        ASSERT_EQ(models.size(), 3u);
        for (const FarModel& model : models) {
            SCOPED_TRACE(model.path);
            const std::string bytes = ReadWholeFile(model.path);
            switch (model.format) {
                case OutputFormat::Vrml:
                    CheckVrmlPoints(bytes, 12, c.extreme);
                    break;
                case OutputFormat::Glb:
                    CheckGlb(bytes, 12);
                    break;
                case OutputFormat::Stl:
                    CheckStl(bytes, model.triangles);
                    break;
                case OutputFormat::Tif:
                case OutputFormat::ThreeMf:
                case OutputFormat::Html:
                    break;  // not among the formats above
            }
        }
    }
}
