// A load tells how far it has come and stops when asked: every kind of input reports parts
// that only grow and end at the whole, and a stop asked at any report ends the load as
// cancelled, leaving whatever grid the caller holds as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GsiTestFiles.h"
#include "Progress.h"
#include "TerrainInput.h"

namespace {

// Keeps every part reported; asks to stop at report number stopAt (from 1; 0: never).
class Recorder final : public Progress {
  public:
    explicit Recorder(std::size_t stopAt = 0) : stopAt_(stopAt) {}
    bool Advance(double fraction) override {
        parts.push_back(fraction);
        return stopAt_ == 0 || parts.size() < stopAt_;
    }
    std::vector<double> parts;

  private:
    std::size_t stopAt_;
};

// A mesh file of 10 x rows points, row j at j tenths of a metre.
std::string MeshFile(int rows) {
    const std::string count = std::to_string(rows);
    std::string header = "52395019950401199809010 10" + std::string(3 - count.size(), ' ') + count;
    header += "0350000139000003505001390730";
    header.resize(225, ' ');
    std::string text = header + std::string(static_cast<std::size_t>(rows), '1') + "\r\n";
    for (int j = 0; j < rows; ++j) {
        std::string row = "523950001";
        const std::string value = std::to_string(j);
        for (int k = 0; k < 10; ++k) row += std::string(5 - value.size(), ' ') + value;
        text += row + "\r\n";
    }
    return text;
}

std::string Tile(const std::string& meshCode, int cols, int rows, const std::string& type) {
    DemXmlParts parts;
    parts.meshCode = meshCode;
    parts.type = type;
    parts.cols = cols;
    parts.rows = rows;
    parts.tuples = LandTuples(cols * rows, 10, 0.25);
    return DemXml(parts);
}

struct Input {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
};

std::vector<Input> Inputs() {
    const std::string type5 = "5mメッシュ（標高）";
    const std::string tile = Tile("52387400", 4, 3, type5);
    const std::string zip = ZipBytes({{"a.xml", Tile("52387400", 4, 3, type5)},
                                      {"b.xml", Tile("52387401", 4, 3, type5)},
                                      {"c.xml", Tile("52387410", 4, 3, type5)}});
    // A UTF-16 document of more than 4 MB: its XML goes to the parser in pieces, each reported.
    std::string wideUtf8 = Tile("523874", 1125, 200, "10mメッシュ（標高）");
    const std::string declared = "encoding=\"UTF-8\"";
    wideUtf8.replace(wideUtf8.find(declared), declared.size(), "encoding=\"UTF-16\"");
    const std::string wide = Utf16(wideUtf8, false, true);
    return {
        {"a mesh file", {{"sheet.mem", MeshFile(120)}}},
        {"a DEM document", {{"tile.xml", tile}}},
        {"a zip of documents", {{"tiles.zip", zip}}},
        {"a zip inside a zip", {{"outer.zip", ZipBytes({{"inner.zip", zip}})}}},
        {"a large UTF-16 document", {{"wide.xml", wide}}},
        {"several inputs",
         {{"one.xml", tile}, {"more.zip", ZipBytes({{"b.xml", Tile("52387401", 4, 3, type5)}})}}},
    };
}

// The files of an input, removed however the test ends.
struct WrittenFiles {
    std::vector<std::string> paths;
    ~WrittenFiles() {
        for (const std::string& path : paths) std::remove(path.c_str());
    }
};

std::vector<std::string> Written(const Input& input) {
    std::vector<std::string> paths;
    for (const auto& [name, bytes] : input.files) {
        paths.push_back(GsiTempPath(name));
        WriteBytes(paths.back(), bytes);
    }
    return paths;
}

}  // namespace

TEST(LoadProgress, PartsGrowToTheWholeAndAStopAnywhereCancels) {
    for (const Input& input : Inputs()) {
        SCOPED_TRACE(input.name);
        const WrittenFiles files{Written(input)};
        const std::vector<std::string>& paths = files.paths;
        const Result<TerrainGrid> quiet = LoadTerrainInputs(paths);
        ASSERT_TRUE(quiet) << quiet.Failure().text;

        // On one thread, where the reports come the same way every time: on several, an input
        // read before its turn reports nothing until it is placed, so their count varies
        // (DemReadOrderTest stops those at any report).
        LoadOptions oneThread;
        oneThread.workers = 1;
        Recorder recorder;
        const Result<TerrainGrid> reported = LoadTerrainInputs(paths, oneThread, &recorder);
        ASSERT_TRUE(reported) << reported.Failure().text;
        ASSERT_GE(recorder.parts.size(), 2u);
        EXPECT_EQ(recorder.parts.back(), 1.0);
        for (std::size_t k = 0; k < recorder.parts.size(); ++k) {
            EXPECT_GE(recorder.parts[k], 0.0);
            EXPECT_LE(recorder.parts[k], 1.0);
            if (k > 0) {
                EXPECT_GE(recorder.parts[k], recorder.parts[k - 1]) << k;
            }
        }
        // The survey of heads counts little: the document's XML, read whole in the second
        // pass, fills most of the way, piece by piece.
        if (std::string(input.name) == "a large UTF-16 document") {
            EXPECT_LE(recorder.parts.front(), 0.5);
            std::size_t inner = 0;
            for (const double part : recorder.parts) inner += part > 0.5 && part < 1.0;
            EXPECT_GE(inner, 1u) << ::testing::PrintToString(recorder.parts);
        }
        // Reporting changes nothing of what is read.
        ASSERT_EQ(reported->PointCount(), quiet->PointCount());
        for (std::size_t k = 0; k < quiet->PointCount(); ++k) {
            ASSERT_EQ(reported->heights[k], quiet->heights[k]) << k;
        }

        // A stop asked at any report ends the load there, as cancelled, and the grid the
        // caller held before is still the one it holds.
        const TerrainGrid& held = quiet.Value();
        for (std::size_t stopAt = 1; stopAt <= recorder.parts.size(); ++stopAt) {
            SCOPED_TRACE("stopped at report " + std::to_string(stopAt));
            Recorder stopper(stopAt);
            const Result<TerrainGrid> stopped = LoadTerrainInputs(paths, oneThread, &stopper);
            ASSERT_FALSE(stopped);
            EXPECT_EQ(stopped.Failure().kind, FaultKind::Cancelled);
            EXPECT_EQ(stopped.Failure().text, "cancelled");
            EXPECT_EQ(stopped.Failure().path, "");
            EXPECT_EQ(stopper.parts.size(), stopAt);
            EXPECT_TRUE(held.usable);
            EXPECT_EQ(held.PointCount(), reported->PointCount());
            EXPECT_EQ(held.heights[held.PointCount() - 1],
                      reported->heights[reported->PointCount() - 1]);
        }
    }
}

// A span reports its own parts as its share of its parent's, and once its parent has asked to
// stop, it asks again at every later report without troubling the parent.
TEST(LoadProgress, SpansMapTheirPartsOntoTheirParents) {
    Recorder parent(3);
    ProgressSpan whole(&parent, 0.0, 1.0);
    ProgressSpan second = whole.Part(0.5, 1.0);
    ProgressSpan quarter = second.Part(0.0, 0.5);
    EXPECT_TRUE(quarter.Advance(0.0));
    EXPECT_TRUE(quarter.Advance(1.0));
    EXPECT_FALSE(second.Advance(2.0));  // clamped to 1, and the parent's third report stops it
    EXPECT_FALSE(second.Advance(1.0));
    EXPECT_TRUE(second.Stopped());
    EXPECT_EQ(parent.parts, (std::vector<double>{0.5, 0.75, 1.0}));

    ProgressSpan nowhere(nullptr, 0.0, 1.0);
    ProgressSpan part = nowhere.Part(0.2, 0.4);
    EXPECT_TRUE(part.Advance(0.5));
    EXPECT_FALSE(part.Stopped());
}
