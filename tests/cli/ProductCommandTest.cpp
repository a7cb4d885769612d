// tarnquil-convert joining two DEM products, DEM5A tiles and a DEM10B document over their 2nd
// mesh, in the markup of real downloads: the files written do not depend on the order of the
// inputs, and --info tells which products made the grid.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "GsiTestFiles.h"
#include "TestFiles.h"

namespace {

// Builds a zip of four DEM5A tiles and a DEM10B document around them, then runs the converter over
// both in either order and compares the files byte for byte, and reads the product lines of
// --info. The heights come from two surfaces that never meet: this one stays within 160 to 340,
// and Contours lies 3 to 7 below it (at 0, 0 they give 250 and 247). A point taken from the wrong
// product therefore has a different height. Each test works in a folder of its own, which SetUp
// fills and TearDown removes.
double Laser(double latitude, double longitude) {
    return 250 + 90 * std::sin(longitude / 53.0) * std::cos(latitude / 41.0);
}
double Contours(double latitude, double longitude) {
    return Laser(latitude, longitude) - 5 + 2 * std::cos(longitude / 17.0);
}

class ProductCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder_ = ::testing::TempDir() + "products-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(std::system(("rm -rf '" + folder_ + "'").c_str()), 0);
        ASSERT_EQ(::mkdir(folder_.c_str(), 0777), 0);
        std::vector<std::pair<std::string, std::string>> members;
        // Four of the 100 tiles of mesh 523874, so most of the merged grid is left to the DEM10B
        // document.
        for (const char* mesh : {"00", "01", "11", "46"}) {
            const std::string code = std::string("523874") + mesh;
            members.push_back(
                {"FG-GML-5238-74-" + std::string(mesh) + "-DEM5A-20161001.xml",
                 RealDemXml(RealProduct::Dem5A, code, SurfaceTuples(code, 225, 150, Laser))});
        }
        laser_ = Path("FG-GML-5238-74-DEM5A.zip");
        WriteBytes(laser_, ZipBytes(members));
        contours_ = Path("FG-GML-5238-74-DEM10B-20161001.xml");
        // 1125 x 750 points over the whole mesh are half as dense each way as the DEM5A tiles,
        // whose 225 x 150 points a tile make 2250 x 1500 over its ten by ten tiles.
        WriteBytes(contours_, RealDemXml(RealProduct::Dem10B, "523874",
                                         SurfaceTuples("523874", 1125, 750, Contours)));
    }
    void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    std::string folder_;
    std::string laser_;
    std::string contours_;
};

// The lines of text that start with prefix, in order.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // rfind from position 0 matches at the start of the line only, so "product" takes in
        // product-tiles and the other product- lines too.
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

TEST_F(ProductCommand, EitherOrderWritesTheSameFiles) {
    for (const char* extension : {".wrl", ".glb", ".stl"}) {
        const std::string one = Path(std::string("one") + extension);
        const std::string other = Path(std::string("other") + extension);
        // Every fifth grid point a vertex, over both products' points.
        const CommandResult first =
            Convert({"--merge", "--size", "450x300", "-o", one, laser_, contours_});
        ASSERT_EQ(first.status, 0) << first.err;
        const CommandResult second =
            Convert({"--merge", "--size", "450x300", "-o", other, contours_, laser_});
        ASSERT_EQ(second.status, 0) << second.err;
        const std::string bytes = ReadWholeFile(one);
        // At least 12 bytes a vertex, 1,620,000 in all, so that two equal but nearly empty files
        // do not pass.
        EXPECT_GT(bytes.size(), std::size_t{450} * 300 * 12) << extension;
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of model.
        EXPECT_TRUE(bytes == ReadWholeFile(other)) << extension;
        // And not the same as the coarser product alone.
        const std::string alone = Path(std::string("alone") + extension);
        ASSERT_EQ(Convert({"--size", "450x300", "-o", alone, contours_}).status, 0);
        // Without this, a merge that dropped the DEM5A tiles in both orders would pass as well.
        EXPECT_FALSE(bytes == ReadWholeFile(alone)) << extension;
    }
}

TEST_F(ProductCommand, InfoTellsTheProducts) {
    const CommandResult info = Convert({"--info", "--merge", contours_, laser_});
    ASSERT_EQ(info.status, 0) << info.err;
    // 4 x 33,750 = 135,000 points. DEM5A keeps all of its points where the products overlap and
    // DEM10B has the rest of the grid, 3,375,000 - 135,000 = 3,240,000, so the two counts add up
    // to the whole.
    const int laserPoints = 4 * 225 * 150;
    const std::vector<std::string> expected = {
        "product: DEM5A",
        "product-tiles: 4",
        "product-points: " + std::to_string(laserPoints),
        "product-interpolated: no",
        "product: DEM10B",
        "product-tiles: 1",
        "product-points: " + std::to_string(2250 * 1500 - laserPoints),
        "product-interpolated: yes",
    };
    // DEM5A is told first although the DEM10B document is the first input: the order of the
    // products is not that of the arguments.
    EXPECT_EQ(LinesStarting(info.out, "product"), expected);
    EXPECT_EQ(LinesStarting(info.out, "grid-size: "),
              std::vector<std::string>{"grid-size: 2250x1500"});
    // One product alone is told too.
    const CommandResult one = Convert({"--info", laser_});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(LinesStarting(one.out, "product"),
              (std::vector<std::string>{"product: DEM5A", "product-tiles: 4",
                                        "product-points: " + std::to_string(laserPoints),
                                        "product-interpolated: no"}));
}

}  // namespace
