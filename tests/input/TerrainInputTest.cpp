/*
 * Loads small DEM documents, zips and mesh files through LoadTerrainInputs and checks the grid or
 * the refusal that comes back. Each test builds its input in memory with the helpers here, writes
 * it to a temporary file and passes only paths to the loader. The tiles are 4 x 3 points with
 * heights rising by 1 m from a chosen first one, so a single height tells which tile a point came
 * from and where in it. The last test pins down the kind, path and exact text of each refusal.
 */
#include "TerrainInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "GsiTestFiles.h"
#include "TerrainGrid.h"

namespace {

class TerrainInput : public ::testing::Test {
  protected:
    // Writes bytes to a file of this name and returns its path.
    std::string File(const std::string& name, const std::string& bytes) {
        // The path depends on the name alone. Refusals relies on that when it asks GsiTempPath
        // again for a file it wrote inside the table, and two files in use at once need different
        // names.
        const std::string path = GsiTempPath(name);
        WriteBytes(path, bytes);
        return path;
    }
};

// The 12 heights run row by row from the north-west: with firstMetres 10, point (2, 3) is number 2
// * 4 + 3 = 11 from zero and so holds 10 + 11 = 21 m. Grid heights are in km, hence 0.021 in the
// tests.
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
    // Pads with spaces to a fixed width, so that the closing 1 stands in column 226 however long
    // the fields before it are.
    header.resize(225, ' ');
    std::string row = "523950001";
    // Each height takes five characters, right-aligned and without separators, so the spaces are
    // part of the format.
    for (int k = 0; k < 10; ++k) row += "    1";
    return header + "1\r\n" + row + "\r\n";
}

// The loader has to go down into the inner archive and pass over the text file and the folder
// entry beside it.
TEST_F(TerrainInput, ZipInsideAZip) {
    const std::string inner =
        ZipBytes({{"FG-GML-5238-74-00-DEM5A-20161001.xml", Tile("52387400", 10)},
                  {"FG-GML-5238-74-01-DEM5A-20161001.xml", Tile("52387401", 30)}});
    const std::string outer = ZipBytes({{"readme.txt", "出典：国土地理院 基盤地図情報\r\n"},
                                        {"PackDLMap/", ""},
                                        {"PackDLMap/FG-GML-5238-74-DEM5A.zip", inner}});
    const std::string path = File("PackDLMap.zip", outer);
    const Result<TerrainGrid> grid = LoadTerrainInputs({path});
    ASSERT_TRUE(grid) << grid.Failure().text;
    EXPECT_TRUE(grid->usable);
    // The source is the file the caller gave, not the archive or member found inside it.
    EXPECT_EQ(grid->sourcePath, path);
    // The two meshes are neighbours from west to east, so 4 + 4 columns share 3 rows and the
    // second tile starts at column 4.
    ASSERT_EQ(grid->cols, 8);
    ASSERT_EQ(grid->rows, 3);
    EXPECT_FLOAT_EQ(grid->Height(0, 0), 0.010f);
    EXPECT_FLOAT_EQ(grid->Height(2, 3), 0.021f);
    EXPECT_FLOAT_EQ(grid->Height(0, 4), 0.030f);
    EXPECT_FLOAT_EQ(grid->Height(2, 7), 0.041f);
}

// The kind of each file comes from its bytes: a DEM named like a mesh file, a mesh file named
// like a document and a zip without its extension all load as what they are.
TEST_F(TerrainInput, KindByContentNotByName) {
    const std::string dem = File("tile.mem", Tile("52387400", 1));
    const Result<TerrainGrid> fromDem = LoadTerrainInputs({dem});
    ASSERT_TRUE(fromDem) << fromDem.Failure().text;
    EXPECT_EQ(fromDem->cols, 4);
    EXPECT_EQ(fromDem->sourcePath, dem);

    const std::string zip = File("tile-zip.xml", ZipBytes({{"a.xml", Tile("52387400", 1)}}));
    const Result<TerrainGrid> fromZip = LoadTerrainInputs({zip});
    ASSERT_TRUE(fromZip) << fromZip.Failure().text;
    EXPECT_EQ(fromZip->cols, 4);

    const std::string mesh = File("sheet.xml", MeshFile());
    const Result<TerrainGrid> fromMesh = LoadTerrainInputs({mesh});
    ASSERT_TRUE(fromMesh) << fromMesh.Failure().text;
    EXPECT_EQ(fromMesh->cols, 10);
    EXPECT_EQ(fromMesh->rows, 1);
    EXPECT_FLOAT_EQ(fromMesh->Height(0, 0), 0.0001f);
    EXPECT_EQ(fromMesh->sourcePath, mesh);
}

// East is given first, yet west's 10 m stands in column 0: mesh codes decide the places, and the
// order of the inputs only decides sourcePath.
TEST_F(TerrainInput, SeveralInputsJoin) {
    const std::string west = File("west.xml", Tile("52387400", 10));
    const std::string east = File("east.zip", ZipBytes({{"e.xml", Tile("52387401", 30)}}));
    const Result<TerrainGrid> grid = LoadTerrainInputs({east, west});
    ASSERT_TRUE(grid) << grid.Failure().text;
    EXPECT_EQ(grid->cols, 8);
    EXPECT_EQ(grid->sourcePath, east);
    EXPECT_FLOAT_EQ(grid->Height(0, 0), 0.010f);
    EXPECT_FLOAT_EQ(grid->Height(0, 4), 0.030f);
}

// The same tile given twice (one download given again) is one tile.
TEST_F(TerrainInput, SameTileTwiceIsOneTile) {
    const std::string west = File("west.xml", Tile("52387400", 10));
    const std::string again = File("again.zip", ZipBytes({{"w.xml", Tile("52387400", 10)}}));
    // Covers both a repeated path and an equal tile inside a zip. Equal content matters here: the
    // same mesh code with other heights is refused, as Refusals shows.
    const Result<TerrainGrid> grid = LoadTerrainInputs({west, again, west});
    ASSERT_TRUE(grid) << grid.Failure().text;
    EXPECT_EQ(grid->cols, 4);
    EXPECT_FLOAT_EQ(grid->Height(2, 3), 0.021f);
}

TEST_F(TerrainInput, Refusals) {
    const std::string basic =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<Dataset xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\">\r\n"
        "<RdCL><type>通常部</type></RdCL>\r\n</Dataset>\r\n";
    std::string broken = Tile("52387400", 1);
    // Both tags have 7 characters, so only the tag's name changes, and the opening type tag no
    // longer has its match.
    broken.replace(broken.find("</type>"), 7, "</typo>");
    // A 2nd mesh is 10 x 10 3rd meshes, so 1125 columns make 112.5 to a 3rd mesh against the small
    // tile's 4. The ratio 28.125 is not whole, which is what the join refuses.
    const std::string ten = [] {
        DemXmlParts parts;
        parts.meshCode = "523875";
        parts.type = "10mメッシュ（標高）";
        parts.cols = 1125;
        parts.rows = 750;
        return DemXml(parts);
    }();
    // Only the path is made; nothing is written there, so opening it fails.
    const std::string missing = GsiTempPath("missing.zip");
    // A folder is read as elevation tiles: one without any is refused.
    const std::string empty = GsiTempPath("empty-folder");
    std::filesystem::create_directories(empty);
    const std::string mesh = File("sheet.mem", MeshFile());
    const std::string dem = File("dem.xml", Tile("52387400", 1));
    // Starts with the signature of a zip member, enough to be taken for an archive, with nothing
    // behind it that can be read as one.
    const std::string bad = File("bad.zip", std::string("PK\x03\x04", 4) + "not really a zip");
    // Same mesh code as dem but heights 1 m higher, so the two conflict instead of counting as one
    // tile.
    const std::string newer = File("newer.xml", Tile("52387400", 2));
    const std::string twice = File(
        "twice.zip", ZipBytes({{"a/FG-GML-5238-74-00-DEM5A-20161001.xml", Tile("52387400", 1)},
                               {"b/FG-GML-5238-74-00-DEM5A-20230101.xml", Tile("52387400", 2)}}));
    // The File calls inside the table write their inputs while it is being built, so everything is
    // on disk before the first load.
    const struct {
        std::vector<std::string> paths;
        // The input at fault, and the zip itself when the trouble is in a member, which the reason
        // then names. Empty when the fault lies between two inputs, as with dem and newer.
        std::string path;
        FaultKind kind;
        std::string reason;
    } cases[] = {
        {{missing}, missing, FaultKind::CannotOpen, "cannot open: No such file or directory"},
        {{empty},
         empty,
         FaultKind::NotAnInput,
         "holds no elevation tiles ({z}/{x}/{y}.png or .txt)"},
        {{File("empty.zip", ZipBytes({{"readme.txt", "text"}}))},
         GsiTempPath("empty.zip"),
         FaultKind::NoDem,
         "no DEM (基盤地図情報 数値標高モデル) in the zip archive"},
        {{File("basic.zip", ZipBytes({{"FG-GML-5238-74-RdCL.xml", basic}}))},
         GsiTempPath("basic.zip"),
         FaultKind::OtherPackage,
         "no DEM in the zip archive; its documents: a 基盤地図情報 document without elevation "
         "data: this is not the 数値標高モデル (DEM) but another package, such as 基本項目"},
        {{File("basic.xml", basic)},
         GsiTempPath("basic.xml"),
         FaultKind::OtherPackage,
         "a 基盤地図情報 document without elevation data: this is not the 数値標高モデル (DEM) "
         "but another package, such as 基本項目"},
        {{File("broken.zip", ZipBytes({{"in/broken.xml", broken}}))},
         GsiTempPath("broken.zip"),
         FaultKind::NotWellFormed,
         "in/broken.xml: not well-formed XML (line 5: mismatched tag)"},
        {{bad}, bad, FaultKind::BadContent, "not a readable zip archive (Not a zip archive)"},
        {{File("header.mem", "too short\r\n")},
         GsiTempPath("header.mem"),
         FaultKind::NotAnInput,
         "neither an elevation mesh file nor a DEM document (header rejected)"},
        {{dem, mesh},
         mesh,
         FaultKind::NotAnInput,
         "not a 基盤地図情報 DEM (XML or zip); mesh files load one at a time"},
        {{dem, newer},
         "",
         FaultKind::BadContent,
         "two different tiles have the mesh code 52387400: \"" + dem + "\" and \"" + newer + "\""},
        {{twice},
         twice,
         FaultKind::BadContent,
         "two different tiles have the mesh code 52387400: \"" + twice +
             ": a/FG-GML-5238-74-00-DEM5A-20161001.xml\" and \"" + twice +
             ": b/FG-GML-5238-74-00-DEM5A-20230101.xml\""},
        {{dem, File("ten.xml", ten)},
         "",
         FaultKind::MixedResolutions,
         "tiles whose resolutions are not whole multiples of one another cannot be joined: "
         "5mメッシュ（標高） (mesh 52387400, "
         "4x3) and 10mメッシュ（標高） (mesh 523875, 1125x750)"},
    };
    // A grid loaded before stays the caller's, untouched by every failed load after it.
    const Result<TerrainGrid> held = LoadTerrainInputs({dem});
    ASSERT_TRUE(held) << held.Failure().text;
    // A copy of the values, not a pointer to them, so that a later change to held's own heights
    // would show in the comparison.
    const std::vector<float> heights(held->heights.get(), held->heights.get() + held->PointCount());
    for (const auto& c : cases) {
        const Result<TerrainGrid> grid = LoadTerrainInputs(c.paths);
        // Stops the test if a load succeeds, since the lines below read the Failure that only a
        // refused load has.
        ASSERT_FALSE(grid) << c.reason;
        EXPECT_EQ(grid.Failure().path, c.path);
        EXPECT_EQ(grid.Failure().kind, c.kind) << c.reason;
        EXPECT_EQ(grid.Failure().text, c.reason);
        EXPECT_EQ(held->sourcePath, dem) << c.reason;
        EXPECT_EQ(held->cols, 4) << c.reason;
        EXPECT_EQ(std::vector<float>(held->heights.get(), held->heights.get() + held->PointCount()),
                  heights)
            << c.reason;
    }
    // An empty list is refused too, rather than giving an empty grid.
    const Result<TerrainGrid> none = LoadTerrainInputs({});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.Failure().kind, FaultKind::NotAnInput);
    EXPECT_EQ(none.Failure().text, "no input");
}

}  // namespace
