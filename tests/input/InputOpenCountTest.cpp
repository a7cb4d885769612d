// Every input of a load is opened once, whatever its kind and however many passes its reader
// makes over it, as the system counts the opens; and a load of many files holds only so many
// of them open at once.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemLoad.h"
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

// More documents than a load holds open between its passes, where the process may open only
// a few more files than that: the earliest are closed once looked at and opened again to be
// read, the rest are opened once, and the load never runs out of handles.
TEST(InputOpenCount, ManyInputsLeaveHandlesToSpare) {
    constexpr std::size_t kCount = kMaxHeldInputs + 40;
    std::vector<std::string> paths;
    for (std::size_t k = 0; k < kCount; ++k) {
        // 2nd meshes 523874 and 523875 side by side, each of 10 x 10 3rd meshes.
        const std::size_t tile = k % 100;
        const std::string code =
            (k < 100 ? "523874" : "523875") + std::to_string(tile / 10) + std::to_string(tile % 10);
        paths.push_back(File("many" + std::to_string(k) + ".xml", Tile(code, k)));
    }
    ReadOpenCount count(paths);
    const FileLimit limit(kMaxHeldInputs + 24);
    const Result<TerrainGrid> grid = LoadTerrainInputs(paths);
    ASSERT_TRUE(grid) << grid.Failure().text;
    ASSERT_EQ(grid->cols, 80);
    ASSERT_EQ(grid->rows, 30);
    // Tile 52387400 lies in the south-west corner (its last row starts at 8 m); the last tile,
    // 52387567, in row 6 of the eastern 2nd mesh (its first row ends at 167 + 3 m).
    EXPECT_FLOAT_EQ(grid->Height(29, 0), 0.008f);
    EXPECT_FLOAT_EQ(grid->Height(3 * 3, 40 + 7 * 4 + 3), 0.170f);
    std::vector<int> expected(kCount, 1);
    for (std::size_t k = 0; k + kMaxHeldInputs < kCount; ++k) expected[k] = 2;
    EXPECT_EQ(count.Take(), expected);
}

}  // namespace
