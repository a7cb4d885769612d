// Every input of a load is opened once, whatever its kind and however many passes its reader
// makes over it, as the system counts the opens; and a load of more files than the process
// may hold open still reads them all.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GsiTestFiles.h"
#include "ReadOpenCount.h"
#include "TerrainGrid.h"
#include "TerrainInput.h"

namespace {

std::string Tile(const std::string& meshCode, double firstMetres) {
    DemXmlParts parts;
    parts.meshCode = meshCode;
    parts.tuples = LandTuples(12, firstMetres, 1);
    return DemXml(parts);
}

// A mesh file of 10 x 1 points, all of height 0.1 m.
std::string MeshFile() {
    std::string header = "52395019950401199809010 10  1";
    header += "0350000139000003505001390730";
    header.resize(225, ' ');
    std::string row = "523950001";
    for (int k = 0; k < 10; ++k) row += "    1";
    return header + "1\r\n" + row + "\r\n";
}

std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = GsiTempPath(name);
    WriteBytes(path, bytes);
    return path;
}

TEST(InputOpenCount, EveryInputIsOpenedOnce) {
    const std::string west = File("west.xml", Tile("52387400", 10));
    const std::string east = File("east.zip", ZipBytes({{"e.xml", Tile("52387401", 30)}}));
    const std::string mesh = File("sheet.mem", MeshFile());
    const struct {
        std::vector<std::string> paths;
        std::vector<std::string> kinds;
        std::vector<int> opens;
        int cols;
    } cases[] = {
        {{west}, {"DEM document"}, {1}, 4},
        {{east}, {"DEM zip archive"}, {1}, 4},
        {{mesh}, {"elevation mesh file"}, {1}, 10},
        {{east, west}, {"DEM zip archive", "DEM document"}, {1, 1}, 8},
        // Given twice, a file is two inputs, each opened once.
        {{west, east, west}, {"DEM document", "DEM zip archive", "DEM document"}, {2, 1, 2}, 8},
    };
    for (const auto& c : cases) {
        ReadOpenCount count(c.paths);
        const Result<TerrainGrid> grid = LoadTerrainInputs(c.paths);
        ASSERT_TRUE(grid) << grid.Failure().text;
        EXPECT_EQ(count.Take(), c.opens) << c.paths[0];
        EXPECT_EQ(grid->cols, c.cols);
        ASSERT_EQ(grid->inputs.size(), c.paths.size());
        for (std::size_t k = 0; k < c.paths.size(); ++k) {
            EXPECT_EQ(grid->inputs[k].path, c.paths[k]);
            EXPECT_EQ(grid->inputs[k].kind, c.kinds[k]) << c.paths[k];
        }
    }
}

// Restores the limit of open files a test lowered.
class FileLimit {
  public:
    explicit FileLimit(rlim_t files) {
        EXPECT_EQ(getrlimit(RLIMIT_NOFILE, &saved_), 0);
        rlimit lowered = saved_;
        lowered.rlim_cur = files;
        EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~FileLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }

  private:
    rlimit saved_{};
};

// Eighty documents, each held open between the two passes, where the process may hold only 32
// files open: the load closes those it has looked at and opens them again to read them.
TEST(InputOpenCount, MoreInputsThanTheProcessMayHoldOpen) {
    std::vector<std::string> paths;
    for (int k = 0; k < 80; ++k) {
        const std::string code = "523874" + std::to_string(k / 10) + std::to_string(k % 10);
        paths.push_back(File("many" + std::to_string(k) + ".xml", Tile(code, k)));
    }
    ReadOpenCount count(paths);
    const FileLimit limit(32);
    const Result<TerrainGrid> grid = LoadTerrainInputs(paths);
    ASSERT_TRUE(grid) << grid.Failure().text;
    ASSERT_EQ(grid->cols, 40);
    ASSERT_EQ(grid->rows, 24);
    // Tile 52387400 lies in the south-west corner (its last row starts at 8 m), 52387479 in
    // the north-east one (its first row ends at 79 + 3 m).
    EXPECT_FLOAT_EQ(grid->Height(23, 0), 0.008f);
    EXPECT_FLOAT_EQ(grid->Height(0, 39), 0.082f);
    // Opened once to be looked at, and again to be read only when its handle had to go.
    for (const int opens : count.Take()) {
        EXPECT_GE(opens, 1);
        EXPECT_LE(opens, 2);
    }
}

}  // namespace
