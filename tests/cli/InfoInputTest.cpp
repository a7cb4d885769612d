// --info names each input's kind as the load found it: nothing is opened a second time to tell
// it, so a pipe, which can be read only once, is told for what it holds.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommandRun.h"
#include "GsiTestFiles.h"
#include "ReadOpenCount.h"
#include "TileTestFiles.h"

namespace {

// Runs the converter with --info and checks the input and input-kind lines it prints against files
// built here: DEM documents, a mesh file and elevation tiles, loose or zipped. A ReadOpenCount set
// up over the inputs just before each run counts how often they are opened, and the expected count
// is one each. The pipe test feeds the document from a second thread, as both ends of a pipe have
// to be open before data flows. The 12 tuples of a document fill the 4x3 grid that test looks for.
std::string Tile(const std::string& meshCode) {
    DemXmlParts parts;
    parts.meshCode = meshCode;
    parts.tuples = LandTuples(12, 10, 1);
    return DemXml(parts);
}

// A mesh file of 10 x 1 points, all of height 0.1 m.
std::string MeshFile() {
    // The header is padded with blanks to 225 characters so that the closing "1" lands in column
    // 226 whatever the length of the text before it.
    std::string header = "52395019950401199809010 10  1";
    header += "0350000139000003505001390730";
    header.resize(225, ' ');
    std::string row = "523950001";
    // Ten fields of five characters follow the nine that open the row; a field of 1 is 0.1 m, so
    // heights are in tenths of a metre.
    for (int k = 0; k < 10; ++k) row += "    1";
    return header + "1\r\n" + row + "\r\n";
}

// The "input" and "input-kind" lines of --info's text, in order.
std::vector<std::string> InputLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream text(out);
    std::string line;
    while (std::getline(text, line)) {
        if (line.rfind("input: ", 0) == 0 || line.rfind("input-kind: ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(InfoInput, KindsAreTheLoadsAndEachInputIsOpenedOnce) {
    const std::string document = GsiTempPath("west.xml");
    const std::string archive = GsiTempPath("east.zip");
    const std::string mesh = GsiTempPath("sheet.mem");
    WriteBytes(document, Tile("52387400"));
    WriteBytes(archive, ZipBytes({{"e.xml", Tile("52387401")}}));
    WriteBytes(mesh, MeshFile());
    // Elevation tiles: a zip of one, and two given one by one beside it.
    const std::string tiles = GsiTempPath("tiles.zip");
    // A loose tile has its place in its path, zoom/x/y, so the folders are part of the input; x
    // runs 29000, 29001, 29002 from the zip to the text tile, which makes the three neighbours in
    // one row.
    const std::string png = GsiTempPath("tiles") + "/15/29001/12900.png";
    const std::string text = GsiTempPath("tiles") + "/15/29002/12900.txt";
    const std::vector<double> flat(256 * 256, 25.5);
    WriteBytes(tiles, ZipBytes({{"15/29000/12900.png", PngTile(flat)}}));
    std::filesystem::create_directories(std::filesystem::path(png).parent_path());
    std::filesystem::create_directories(std::filesystem::path(text).parent_path());
    WriteBytes(png, PngTile(flat));
    WriteBytes(text, TextTile(flat));
    const struct {
        std::vector<std::string> inputs;
        std::vector<std::string> kinds;
    } cases[] = {
        {{archive, document}, {"DEM zip archive", "DEM document"}},
        {{mesh}, {"elevation mesh file"}},
        {{tiles, png, text}, {"elevation tile zip archive", "elevation tile", "elevation tile"}},
    };
    for (const auto& c : cases) {
        // Made after the files are written, so that the count is of the command's own opens.
        ReadOpenCount count(c.inputs);
        std::vector<std::string> arguments = {"--info"};
        arguments.insert(arguments.end(), c.inputs.begin(), c.inputs.end());
        const CommandResult info = Convert(arguments);
        ASSERT_EQ(info.status, 0) << info.err;
        std::vector<std::string> expected;
        for (std::size_t k = 0; k < c.inputs.size(); ++k) {
            expected.push_back("input: " + c.inputs[k]);
            expected.push_back("input-kind: " + c.kinds[k]);
        }
        EXPECT_EQ(InputLines(info.out), expected);
        EXPECT_EQ(count.Take(), std::vector<int>(c.inputs.size(), 1)) << c.inputs[0];
    }
}

TEST(InfoInput, APipeIsToldForWhatItHolds) {
    const std::string fifo = GsiTempPath("tile.fifo");
    // mkfifo fails on a name that exists, so a pipe left by an earlier run goes first.
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ReadOpenCount count({fifo});
    const std::string bytes = Tile("52387400");
    // Opening a pipe for writing waits until a reader opens it, so this cannot run on the test's
    // own thread; the stream closes as the lambda ends, which gives the reader its end of file.
    std::thread feeder([&] {
        std::ofstream out(fifo, std::ios::binary);
        out << bytes;
    });
    const CommandResult info = Convert({"--info", fifo});
    // Joined before the first ASSERT, which may return from the test: destroying a thread that is
    // still joinable ends the whole program.
    feeder.join();
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(InputLines(info.out),
              (std::vector<std::string>{"input: " + fifo, "input-kind: DEM document"}));
    EXPECT_NE(info.out.find("grid-size: 4x3\n"), std::string::npos) << info.out;
    EXPECT_EQ(count.Take(), std::vector<int>{1});
    std::remove(fifo.c_str());
}

}  // namespace
