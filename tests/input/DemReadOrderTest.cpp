// Several DEM inputs are read on several threads at once, yet their tiles are placed in the
// order the inputs were given: the grid, the fault that ends a load and the progress reported
// are those of a read on the calling thread alone, however many threads share the work and
// however their reads happen to finish; so are those of one archive whose documents are parsed
// on several threads.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GsiTestFiles.h"
#include "Progress.h"
#include "TerrainGrid.h"
#include "TerrainInput.h"

namespace {

// A DEM5A tile of 3rd mesh 5238-74-rc, 8 x 6 cells of heights first, first + step, ...
std::string Tile(int r, int c, double first, double step = 0.25) {
    DemXmlParts parts;
    parts.meshCode = "523874" + std::to_string(r) + std::to_string(c);
    parts.cols = 8;
    parts.rows = 6;
    parts.tuples = LandTuples(parts.cols * parts.rows, first, step);
    return DemXml(parts);
}

// The 2nd mesh 5238-74 in DEM5A cells (80 x 60) of heights from first on: it overlaps every
// 3rd mesh tile of the same spacing, so that whichever of the two comes later wins.
std::string WholeMesh(double first) {
    DemXmlParts parts;
    parts.meshCode = "523874";
    parts.cols = 80;
    parts.rows = 60;
    parts.tuples = LandTuples(parts.cols * parts.rows, first, 0.125);
    return DemXml(parts);
}

std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = GsiTempPath(name);
    WriteBytes(path, bytes);
    return path;
}

Result<TerrainGrid> Load(const std::vector<std::string>& paths, int workers,
                         Progress* progress = nullptr) {
    LoadOptions options;
    options.workers = workers;
    return LoadTerrainInputs(paths, options, progress);
}

// Every input of a 3 x 3 block of tiles, one of them in a zip with its neighbour, one given
// twice, and the whole 2nd mesh over them at position at (0: first, else after that many).
std::vector<std::string> BlockInputs(std::size_t at) {
    std::vector<std::string> paths;
    for (int k = 0; k < 9; ++k) {
        const int r = k / 3;
        const int c = k % 3;
        if (k == 4) continue;  // in the zip with tile 3
        if (k == 3) {
            paths.push_back(File("pair.zip", ZipBytes({{"a.xml", Tile(1, 0, 30)},
                                                       {"b.xml", Tile(1, 1, 40, -0.5)}})));
        } else {
            paths.push_back(File("tile" + std::to_string(k) + ".xml", Tile(r, c, 10.0 * k)));
        }
    }
    paths.insert(paths.begin() + 5, paths[2]);  // the same tile again
    paths.insert(paths.begin() + static_cast<std::ptrdiff_t>(at),
                 File("whole.xml", WholeMesh(500)));
    return paths;
}

// The same documents in one zip archive, the pair in a zip inside it.
std::vector<std::string> BlockZip(std::size_t at) {
    std::vector<std::pair<std::string, std::string>> members;
    for (const std::string& path : BlockInputs(at)) {
        std::ifstream file(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        members.emplace_back("in/" + std::to_string(members.size()) + ".xml", bytes);
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".zip") == 0) {
            members.back().first = "in/pair.zip";
        }
    }
    return {File("block.zip", ZipBytes(members))};
}

TEST(DemReadOrder, SameGridOnAnyNumberOfThreads) {
    for (const std::size_t at : {std::size_t{0}, std::size_t{4}, std::size_t{9}, std::size_t{10},
                                 std::size_t{14}, std::size_t{19}}) {
        // Files first, then the same documents as the members of one archive.
        SCOPED_TRACE("2nd mesh at " + std::to_string(at % 10) + (at < 10 ? "" : " in a zip"));
        const std::vector<std::string> paths = at < 10 ? BlockInputs(at) : BlockZip(at % 10);
        const Result<TerrainGrid> alone = Load(paths, 1);
        ASSERT_TRUE(alone) << alone.Failure().text;
        ASSERT_EQ(alone->cols, 80);
        ASSERT_EQ(alone->rows, 60);
        // The 2nd mesh wins where it comes after a tile: its first height is 0.5 km, a
        // tile's at most 0.08 km. Row 0 is the north row: 3rd mesh row 9's tiles are not
        // given, so only the 2nd mesh is there.
        const float southWest = alone->Height(59, 0);
        if (at % 10 == 0) {
            EXPECT_LT(southWest, 0.1f);
        } else {
            EXPECT_GT(southWest, 0.4f);
        }
        EXPECT_GT(alone->Height(0, 0), 0.4f);
        const std::size_t bytes = alone->PointCount() * sizeof(float);
        for (const int workers : {2, 3, 8}) {
            for (int run = 0; run < 4; ++run) {
                const Result<TerrainGrid> shared = Load(paths, workers);
                ASSERT_TRUE(shared) << shared.Failure().text;
                ASSERT_EQ(shared->cols, alone->cols);
                ASSERT_EQ(shared->rows, alone->rows);
                EXPECT_EQ(std::memcmp(shared->heights.get(), alone->heights.get(), bytes), 0)
                    << workers << " threads, run " << run;
                EXPECT_EQ(shared->sourcePath, alone->sourcePath);
            }
        }
    }
}

// Of several faults, the one met first in the inputs' order ends the load, be it a document
// that cannot be read or two different tiles of one mesh.
TEST(DemReadOrder, FirstFaultInInputOrder) {
    std::string badValue = Tile(0, 5, 1);
    badValue.replace(badValue.rfind("地表面,"), std::string("地表面,").size(), "地表面,x");
    const std::string bad = File("bad-value.xml", badValue);
    std::string brokenText = Tile(0, 6, 1);
    brokenText.replace(brokenText.rfind("</gml:tupleList>"), 5, "</gml:tuple>");
    const std::string broken = File("broken.xml", brokenText);
    const std::string first = File("first.xml", Tile(0, 7, 1));
    const std::string other = File("other.xml", Tile(0, 7, 2));
    std::vector<std::string> good;
    for (int k = 0; k < 5; ++k) {
        good.push_back(File("good" + std::to_string(k) + ".xml", Tile(1, k, 10.0 * k)));
    }
    const struct {
        std::vector<std::string> paths;
        std::string path;  // the input named, empty for the join's
        FaultKind kind;
    } cases[] = {
        {{good[0], good[1], bad, good[2], broken, good[3]}, bad, FaultKind::BadContent},
        {{good[0], broken, good[1], good[2], bad, good[3]}, broken, FaultKind::NotWellFormed},
        {{good[0], first, good[1], other, good[2], bad}, "", FaultKind::BadContent},
        {{good[0], good[1], bad, first, good[2], other}, bad, FaultKind::BadContent},
        {{good[0], good[1], good[2], good[3], good[4], bad}, bad, FaultKind::BadContent},
    };
    // The same in one archive: the first fault in the members' order, led by its member.
    auto zipOf = [](const std::string& name, const std::vector<std::string>& paths) {
        std::vector<std::pair<std::string, std::string>> members;
        for (const std::string& path : paths) {
            std::ifstream file(path, std::ios::binary);
            members.emplace_back("m" + std::to_string(members.size()) + ".xml",
                                 std::string((std::istreambuf_iterator<char>(file)),
                                             std::istreambuf_iterator<char>()));
        }
        return File(name, ZipBytes(members));
    };
    const std::string zipBad = zipOf("bad.zip", {good[0], good[1], bad, good[2], broken});
    const std::string zipBroken = zipOf("broken.zip", {good[0], broken, good[1], bad});
    const std::string zipTwice = zipOf("twice.zip", {good[0], first, good[1], other, bad});
    const struct {
        std::vector<std::string> paths;
        std::string path;
        FaultKind kind;
        std::string lead;  // the text's start
    } archives[] = {
        {{zipBad}, zipBad, FaultKind::BadContent, "m2.xml: "},
        {{zipBroken}, zipBroken, FaultKind::NotWellFormed, "m1.xml: "},
        {{zipTwice}, zipTwice, FaultKind::BadContent, "two different tiles have the mesh code"},
    };
    for (const auto& c : archives) {
        SCOPED_TRACE(c.path);
        const Result<TerrainGrid> alone = Load(c.paths, 1);
        ASSERT_FALSE(alone);
        EXPECT_EQ(alone.Failure().path, c.path);
        EXPECT_EQ(alone.Failure().kind, c.kind);
        EXPECT_EQ(alone.Failure().text.compare(0, c.lead.size(), c.lead), 0)
            << alone.Failure().text;
        for (const int workers : {2, 4, 8}) {
            for (int run = 0; run < 4; ++run) {
                const Result<TerrainGrid> shared = Load(c.paths, workers);
                ASSERT_FALSE(shared);
                EXPECT_EQ(shared.Failure().path, alone.Failure().path) << workers;
                EXPECT_EQ(shared.Failure().kind, alone.Failure().kind) << workers;
                EXPECT_EQ(shared.Failure().text, alone.Failure().text) << workers;
            }
        }
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.empty() ? std::string("the join's") : c.path);
        const Result<TerrainGrid> alone = Load(c.paths, 1);
        ASSERT_FALSE(alone);
        EXPECT_EQ(alone.Failure().path, c.path);
        EXPECT_EQ(alone.Failure().kind, c.kind);
        if (c.path.empty()) {
            EXPECT_EQ(alone.Failure().text, "two different tiles have the mesh code 52387407: \"" +
                                                first + "\" and \"" + other + "\"");
        }
        for (const int workers : {2, 4, 8}) {
            for (int run = 0; run < 4; ++run) {
                const Result<TerrainGrid> shared = Load(c.paths, workers);
                ASSERT_FALSE(shared);
                EXPECT_EQ(shared.Failure().path, alone.Failure().path) << workers;
                EXPECT_EQ(shared.Failure().kind, alone.Failure().kind) << workers;
                EXPECT_EQ(shared.Failure().text, alone.Failure().text) << workers;
            }
        }
    }
}

// Keeps every part reported; asks to stop at report number stopAt (from 1; 0: never). Reports
// come from one thread at a time, whichever reads the input whose turn it is.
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

// The parts reported only grow, and a stop asked at any report of the read ends the load as
// cancelled, with no grid, on any number of threads. (On several, the reports of an input
// read before its turn are not passed on, so that a load may report less often than the
// whole one did: a load that never came to the report asked to stop at is whole.)
TEST(DemReadOrder, ProgressGrowsAndStopIsHeard) {
    for (const int shape : {0, 1}) {
        const std::vector<std::string> paths = shape == 0 ? BlockInputs(4) : BlockZip(4);
        for (const int workers : {1, 2, 8}) {
            SCOPED_TRACE(std::to_string(workers) + " threads" +
                         (shape == 0 ? "" : ", one archive"));
            Recorder whole;
            const Result<TerrainGrid> grid = Load(paths, workers, &whole);
            ASSERT_TRUE(grid) << grid.Failure().text;
            ASSERT_GE(whole.parts.size(), paths.size() + 1);
            for (std::size_t k = 1; k < whole.parts.size(); ++k) {
                EXPECT_LE(whole.parts[k - 1], whole.parts[k]) << k;
            }
            EXPECT_DOUBLE_EQ(whole.parts.back(), 1.0);
            for (std::size_t stopAt = 1; stopAt <= whole.parts.size(); ++stopAt) {
                Recorder stopping(stopAt);
                const Result<TerrainGrid> stopped = Load(paths, workers, &stopping);
                if (workers > 1 && stopping.parts.size() < stopAt) {
                    EXPECT_TRUE(stopped) << stopAt;
                    continue;
                }
                ASSERT_FALSE(stopped) << "stop at report " << stopAt;
                EXPECT_EQ(stopped.Failure().kind, FaultKind::Cancelled) << stopAt;
                EXPECT_EQ(stopped.Failure().path, "") << stopAt;
                for (std::size_t k = 1; k < stopping.parts.size(); ++k) {
                    EXPECT_LE(stopping.parts[k - 1], stopping.parts[k]) << stopAt;
                }
            }
        }
    }
}

}  // namespace
