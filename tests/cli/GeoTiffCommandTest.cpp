// The converter with GeoTIFFs: -o NAME.tif and --format tif write the grid itself, --info
// tells the file's size and reads a GeoTIFF as an input of its own kind; GeoTIFFs of one pixel
// size merge as their DEMs do, each opened once, a pipe too.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CommandRun.h"
#include "GsiTestFiles.h"
#include "ReadOpenCount.h"
#include "TestFiles.h"

namespace {

std::string Tile(const std::string& meshCode, double first) {
    DemXmlParts parts;
    parts.meshCode = meshCode;
    parts.tuples = LandTuples(12, first, 0.25);
    return DemXml(parts);
}

// The value of --info's line for key.
std::string Fact(const std::string& out, const std::string& key) {
    const std::size_t at = out.find("\n" + key + ": ");
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size() + 3;
    return out.substr(start, out.find('\n', start) - start);
}

TEST(GeoTiffCommand, WritesTheGridAndReadsItBackAsTheSameModel) {
    const std::string west = GsiTempPath("west.xml"), east = GsiTempPath("east.xml");
    WriteBytes(west, Tile("52387400", 10));
    WriteBytes(east, Tile("52387401", 20));
    const std::string westTif = GsiTempPath("west.tif"), eastTif = GsiTempPath("east.tif");
    const CommandResult written = Convert({"-o", westTif, west});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.err, "tarnquil-convert: wrote " + westTif + " (4x3) from " + west + "\n");
    // --format tif names the file after its input.
    const CommandResult named = Convert({"--format", "tif", east});
    ASSERT_EQ(named.status, 0) << named.err;
    ASSERT_EQ(ReadWholeFile(eastTif).substr(0, 4), std::string("II*\0", 4));

    const CommandResult info = Convert({"--info", west});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(Fact(info.out, "tif-bytes"), std::to_string(ReadWholeFile(westTif).size()));

    // Merged, the GeoTIFFs are the grid their DEMs merge into, each read once.
    ReadOpenCount count({westTif, eastTif});
    const CommandResult tifs = Convert({"--info", "--merge", eastTif, westTif});
    ASSERT_EQ(tifs.status, 0) << tifs.err;
    EXPECT_EQ(count.Take(), (std::vector<int>{1, 1}));
    const CommandResult dems = Convert({"--info", "--merge", east, west});
    ASSERT_EQ(dems.status, 0) << dems.err;
    EXPECT_EQ(Fact(tifs.out, "input-kind"), "GeoTIFF");
    for (const char* key : {"grid-size", "grid-bounds", "heights-m", "glb-bytes", "tif-bytes"})
        EXPECT_EQ(Fact(tifs.out, key), Fact(dems.out, key)) << key;
    EXPECT_EQ(Fact(tifs.out, "grid-size"), "8x3");
    const std::string fromTifs = GsiTempPath("tifs.glb"), fromDems = GsiTempPath("dems.glb");
    ASSERT_EQ(Convert({"--merge", "--normals", "-o", fromTifs, westTif, eastTif}).status, 0);
    ASSERT_EQ(Convert({"--merge", "--normals", "-o", fromDems, west, east}).status, 0);
    EXPECT_TRUE(ReadWholeFile(fromTifs) == ReadWholeFile(fromDems));

    // A GeoTIFF and a DEM are of two families and do not join.
    const CommandResult mixed = Convert({"--merge", "--info", westTif, east});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.err,
              "tarnquil-convert: " + east + ": a DEM document cannot be joined with a GeoTIFF\n");
}

TEST(GeoTiffCommand, OptionsOfModelsAreNotedAsNotApplying) {
    const std::string dem = GsiTempPath("noted.xml");
    WriteBytes(dem, Tile("52387400", 10));
    const std::string tif = GsiTempPath("noted.tif");
    const CommandResult run = Convert({"--size", "20x20", "--max-error", "1", "-o", tif, dem});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        run.err.rfind("tarnquil-convert: --size, --max-error, --max-triangles and --colors do "
                      "not apply to tif: the GeoTIFF holds every point of the area as it is\n",
                      0),
        0u)
        << run.err;
}

TEST(GeoTiffCommand, APipedGeoTiffIsReadWhole) {
    const std::string dem = GsiTempPath("piped.xml");
    WriteBytes(dem, Tile("52387400", 10));
    const std::string tif = GsiTempPath("piped.tif");
    ASSERT_EQ(Convert({"-o", tif, dem}).status, 0);
    const std::string fifo = GsiTempPath("piped.fifo");
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes = ReadWholeFile(tif);
    std::thread feeder([&] {
        std::ofstream out(fifo, std::ios::binary);
        out << bytes;
    });
    const CommandResult info = Convert({"--info", fifo});
    feeder.join();
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(Fact(info.out, "input-kind"), "GeoTIFF");
    EXPECT_EQ(Fact(info.out, "grid-bounds"), Fact(Convert({"--info", dem}).out, "grid-bounds"));
    std::remove(fifo.c_str());
}

}  // namespace
