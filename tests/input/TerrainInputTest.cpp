#include "TerrainInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GsiTestFiles.h"
#include "TerrainGrid.h"
#include "WaitCursor.h"

namespace {

class TerrainInput : public FreshDemGrid {
  protected:
    // Writes bytes to a file of this name and returns its path.
    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = GsiTempPath(name);
        WriteBytes(path, bytes);
        return path;
    }
};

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

TEST_F(TerrainInput, ZipInsideAZip) {
    const std::string inner =
        ZipBytes({{"FG-GML-5238-74-00-DEM5A-20161001.xml", Tile("52387400", 10)},
                  {"FG-GML-5238-74-01-DEM5A-20161001.xml", Tile("52387401", 30)}});
    const std::string outer = ZipBytes({{"readme.txt", "出典：国土地理院 基盤地図情報\r\n"},
                                        {"PackDLMap/", ""},
                                        {"PackDLMap/FG-GML-5238-74-DEM5A.zip", inner}});
    const std::string path = File("PackDLMap.zip", outer);
    const InputFault fault = LoadTerrainInputs({path});
    ASSERT_EQ(fault.reason, "");
    EXPECT_EQ(terrainGrid.loaded, -1);
    EXPECT_EQ(terrainGrid.sourcePath, path);
    ASSERT_EQ(terrainGrid.cols, 8);
    ASSERT_EQ(terrainGrid.rows, 3);
    EXPECT_FLOAT_EQ(GridAt(0, 0).y, 0.010f);
    EXPECT_FLOAT_EQ(GridAt(3, 2).y, 0.021f);
    EXPECT_FLOAT_EQ(GridAt(4, 0).y, 0.030f);
    EXPECT_FLOAT_EQ(GridAt(7, 2).y, 0.041f);
}

// The kind of each file comes from its bytes: a DEM named like a mesh file, a mesh file named
// like a document and a zip without its extension all load as what they are.
TEST_F(TerrainInput, KindByContentNotByName) {
    const std::string dem = File("tile.mem", Tile("52387400", 1));
    ASSERT_EQ(LoadTerrainInputs({dem}).reason, "");
    EXPECT_EQ(terrainGrid.cols, 4);

    const std::string zip = File("tile-zip.xml", ZipBytes({{"a.xml", Tile("52387400", 1)}}));
    ASSERT_EQ(LoadTerrainInputs({zip}).reason, "");
    EXPECT_EQ(terrainGrid.cols, 4);

    const std::string mesh = File("sheet.xml", MeshFile());
    ASSERT_EQ(LoadTerrainInputs({mesh}).reason, "");
    EXPECT_EQ(terrainGrid.cols, 10);
    EXPECT_EQ(terrainGrid.rows, 1);
    EXPECT_FLOAT_EQ(GridAt(0, 0).y, 0.0001f);
    EXPECT_EQ(terrainGrid.sourcePath, mesh);
}

TEST_F(TerrainInput, SeveralInputsJoin) {
    const std::string west = File("west.xml", Tile("52387400", 10));
    const std::string east = File("east.zip", ZipBytes({{"e.xml", Tile("52387401", 30)}}));
    ASSERT_EQ(LoadTerrainInputs({east, west}).reason, "");
    EXPECT_EQ(terrainGrid.cols, 8);
    EXPECT_EQ(terrainGrid.sourcePath, east);
    EXPECT_FLOAT_EQ(GridAt(0, 0).y, 0.010f);
    EXPECT_FLOAT_EQ(GridAt(4, 0).y, 0.030f);
}

// The same tile given twice (one download given again) is one tile.
TEST_F(TerrainInput, SameTileTwiceIsOneTile) {
    const std::string west = File("west.xml", Tile("52387400", 10));
    const std::string again = File("again.zip", ZipBytes({{"w.xml", Tile("52387400", 10)}}));
    ASSERT_EQ(LoadTerrainInputs({west, again, west}).reason, "");
    EXPECT_EQ(terrainGrid.cols, 4);
    EXPECT_FLOAT_EQ(GridAt(3, 2).y, 0.021f);
}

TEST_F(TerrainInput, WaitCursorAroundTheRead) {
    static std::vector<bool> shown;
    shown.clear();
    SetWaitCursorHook([](bool wait) { shown.push_back(wait); });
    ASSERT_EQ(LoadTerrainInputs({File("cursor.xml", Tile("52387400", 1))}).reason, "");
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST_F(TerrainInput, Refusals) {
    const std::string basic =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<Dataset xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\">\r\n"
        "<RdCL><type>通常部</type></RdCL>\r\n</Dataset>\r\n";
    std::string broken = Tile("52387400", 1);
    broken.replace(broken.find("</type>"), 7, "</typo>");
    const std::string ten = [] {
        DemXmlParts parts;
        parts.meshCode = "523875";
        parts.type = "10mメッシュ（標高）";
        parts.cols = 1125;
        parts.rows = 750;
        return DemXml(parts);
    }();
    const std::string missing = GsiTempPath("missing.zip");
    const std::string mesh = File("sheet.mem", MeshFile());
    const std::string dem = File("dem.xml", Tile("52387400", 1));
    const std::string bad = File("bad.zip", std::string("PK\x03\x04", 4) + "not really a zip");
    const std::string newer = File("newer.xml", Tile("52387400", 2));
    const std::string twice = File(
        "twice.zip", ZipBytes({{"a/FG-GML-5238-74-00-DEM5A-20161001.xml", Tile("52387400", 1)},
                               {"b/FG-GML-5238-74-00-DEM5A-20230101.xml", Tile("52387400", 2)}}));
    const struct {
        std::vector<std::string> paths;
        std::string path;
        std::string reason;
    } cases[] = {
        {{missing}, missing, "cannot open: No such file or directory"},
        {{::testing::TempDir()}, ::testing::TempDir(), "cannot open: Is a directory"},
        {{File("empty.zip", ZipBytes({{"readme.txt", "text"}}))},
         GsiTempPath("empty.zip"),
         "no DEM (基盤地図情報 数値標高モデル) in the zip archive"},
        {{File("basic.zip", ZipBytes({{"FG-GML-5238-74-RdCL.xml", basic}}))},
         GsiTempPath("basic.zip"),
         "no DEM in the zip archive; its documents: a 基盤地図情報 document without elevation "
         "data: this is not the 数値標高モデル (DEM) but another package, such as 基本項目"},
        {{File("basic.xml", basic)},
         GsiTempPath("basic.xml"),
         "a 基盤地図情報 document without elevation data: this is not the 数値標高モデル (DEM) "
         "but another package, such as 基本項目"},
        {{File("broken.zip", ZipBytes({{"in/broken.xml", broken}}))},
         GsiTempPath("broken.zip"),
         "in/broken.xml: not well-formed XML (line 5: mismatched tag)"},
        {{bad}, bad, "not a readable zip archive (Not a zip archive)"},
        {{File("header.mem", "too short\r\n")}, GsiTempPath("header.mem"), "header rejected"},
        {{dem, mesh}, mesh, "not a 基盤地図情報 DEM (XML or zip); mesh files load one at a time"},
        {{dem, newer},
         "",
         "two different tiles have the mesh code 52387400: \"" + dem + "\" and \"" + newer + "\""},
        {{twice},
         twice,
         "two different tiles have the mesh code 52387400: \"" + twice +
             ": a/FG-GML-5238-74-00-DEM5A-20161001.xml\" and \"" + twice +
             ": b/FG-GML-5238-74-00-DEM5A-20230101.xml\""},
        {{dem, File("ten.xml", ten)},
         "",
         "tiles of different resolutions cannot be joined: 5mメッシュ（標高） (mesh 52387400, "
         "4x3) and 10mメッシュ（標高） (mesh 523875, 1125x750)"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(LoadTerrainInputs({dem}).reason, "");
        const InputFault fault = LoadTerrainInputs(c.paths);
        EXPECT_EQ(fault.path, c.path);
        EXPECT_EQ(fault.reason, c.reason);
        EXPECT_EQ(terrainGrid.loaded, 0) << c.reason;
        EXPECT_EQ(terrainGrid.sourcePath, "") << c.reason;
    }
}

}  // namespace
