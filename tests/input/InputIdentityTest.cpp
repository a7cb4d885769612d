#include "InputFamilies.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ContentKind.h"
#include "GsiTestFiles.h"

namespace {

// Which family each head goes to, by its first bytes alone: the table of families asked in
// turn, the mesh file (which has no signature) taking what no other claims.
TEST(InputIdentity, TellsFamiliesByTheirFirstBytes) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Dataset>";
    const std::string mesh = "52395019950401199809010 10  1";
    const std::string document = "DEM document";
    const std::string archive = "DEM zip archive";
    const std::string meshFile = "elevation mesh file";
    const std::string tiff = "GeoTIFF";
    const struct {
        std::string head;
        std::string kind;
    } cases[] = {
        {"<?xml version=\"1.0\"?>", document},
        {"\xEF\xBB\xBF\r\n <Dataset xmlns=", document},
        {std::string("PK\x03\x04", 4), archive},
        {std::string("PK\x05\x06", 4), archive},
        {std::string("PK\x03\x04", 4) + std::string(26, '\0') + "FG-GML-5238-74-DEM5A.zip",
         archive},
        {mesh, meshFile},
        {"", meshFile},
        {"<html>", meshFile},
        {"PK\x01\x02", meshFile},
        // TIFF in either byte order, classic and large; "II" alone, or another number, is not.
        {std::string("II*\0\x08\0\0\0", 8), tiff},
        {std::string("MM\0*\0\0\0\x08", 8), tiff},
        {std::string("II+\0\x08\0\0\0", 8), tiff},
        {std::string("MM\0+\0\x08\0\0", 8), tiff},
        {std::string("II\0*", 4), meshFile},
        {"II", meshFile},
        // UTF-16 in both byte orders, with and without a byte order mark.
        {Utf16(declaration, false, true), document},
        {Utf16(declaration, true, true), document},
        {Utf16(declaration, false, false), document},
        {Utf16(declaration, true, false), document},
        {Utf16("\r\n<Dataset>", true, true), document},
        // Cut to the bytes the signatures are judged by, a declaration is still whole in
        // UTF-16.
        {Utf16(declaration, true, true).substr(0, kContentKindBytes), document},
        // White space fills the bytes the signatures are judged by: the markup after it is not
        // seen, however much of the input the head holds.
        {std::string(kContentKindBytes, ' ') + declaration, meshFile},
        // UTF-16 of something else, and bytes that only begin like it.
        {Utf16(mesh, false, true), meshFile},
        {Utf16("<html>", true, false), meshFile},
        {std::string("\xFF\xFE<\0h\0", 6), meshFile},
        {std::string("<\0", 2), meshFile},
    };
    for (const auto& c : cases) {
        const InputIdentity identity = IdentifyInput({"input", c.head, false});
        ASSERT_NE(identity.family, nullptr) << c.head;
        EXPECT_EQ(identity.kind, c.kind) << c.head;
    }
    // The two DEM kinds are one family, which joins inputs; the mesh file loads alone.
    const InputIdentity xml = IdentifyInput({"a.xml", declaration, false});
    const InputIdentity zip = IdentifyInput({"a.zip", std::string("PK\x03\x04", 4), false});
    const InputIdentity sheet = IdentifyInput({"a.mem", mesh, false});
    EXPECT_EQ(xml.family, zip.family);
    EXPECT_NE(xml.family, sheet.family);
    EXPECT_TRUE(xml.family->alone.empty());
    EXPECT_FALSE(sheet.family->alone.empty());
    // GeoTIFFs are a family of their own, which joins inputs too.
    const InputIdentity raster = IdentifyInput({"a.tif", std::string("II*\0", 4), false});
    EXPECT_NE(raster.family, xml.family);
    EXPECT_NE(raster.family, sheet.family);
    EXPECT_TRUE(raster.family->alone.empty());
    // Elevation tiles are a family of their own, which joins inputs too: folders, zips whose
    // first members are tiles, and tiles themselves, PNG or text.
    const InputIdentity folder = IdentifyInput({"tiles", "", true});
    ASSERT_NE(folder.family, nullptr);
    EXPECT_EQ(folder.kind, "elevation tile folder");
    EXPECT_TRUE(folder.family->alone.empty());
    EXPECT_NE(folder.family, xml.family);
    EXPECT_NE(folder.family, raster.family);
    EXPECT_NE(folder.family, sheet.family);
}

// A zip is the tiles' when the first member its first bytes name is a tile, or when they
// name folders only, the last of them a tile column; every other zip is the DEM's. A PNG or
// a first line of heights is a tile, whatever the name; a line without a comma is not.
TEST(InputIdentity, TellsElevationTilesByTheirFirstBytes) {
    const std::string tileZip = "elevation tile zip archive";
    const std::string tile = "elevation tile";
    const std::string dem = "DEM zip archive";
    const std::string meshFile = "elevation mesh file";
    const std::string png = "\x89PNG\r\n\x1A\n" + std::string("\0\0\0\x0DIHDR", 8);
    const std::string many = [] {
        std::vector<std::pair<std::string, std::string>> members;
        for (int k = 0; k < 40; ++k) members.push_back({"dem_png/" + std::to_string(k) + "/", ""});
        members.push_back({"dem_png/14/14547/6463.png", "png"});
        return ZipBytes(members);
    }();
    const struct {
        std::string head;
        std::string kind;
    } cases[] = {
        {ZipBytes({{"15/29100/12900.png", "png"}}), tileZip},
        {ZipBytes({{"15/", ""}, {"15/29100/", ""}, {"15/29100/12900.txt", "1,2"}}), tileZip},
        {ZipBytes({{"dem5a_png/15/29100/12900.PNG", "png"}}), tileZip},
        // Numbers beyond any tile's are still a tile's name: its load refuses them.
        {ZipBytes({{"40/1/2.png", "png"}}), tileZip},
        // Folders up to the end of the head: the last is a tile column's, or is not.
        {ZipBytes({{"15/", ""}, {"15/29100/", ""}}).substr(0, 30 + 3 + 30 + 9), tileZip},
        {ZipBytes({{"tiles/", ""}, {"tiles/15/", ""}}).substr(0, 30 + 6 + 30 + 9), dem},
        // A head of 1024 bytes ends among 40 folders, before the tile.
        {many.substr(0, kHeadBytes), dem},
        {ZipBytes({{"readme.txt", "x"}, {"15/29100/12900.png", "png"}}), dem},
        {ZipBytes({{"29100/12900.png", "png"}}), dem},
        {ZipBytes({{"15/29100/12900.jpg", "jpg"}}), dem},
        {ZipBytes({{"FG-GML-5238-74-DEM5A.xml", "<?xml?>"}}), dem},
        {png, tile},
        {"5.28,5.27,e,e,-1.5", tile},
        {"e,e,e", tile},
        {"5.28,5.27\r\n5.2,5.1", tile},
        {"528 527", meshFile},
        {"5.28,x,e", meshFile},
    };
    for (const auto& c : cases) {
        const InputIdentity identity =
            IdentifyInput({"input", std::string_view(c.head).substr(0, kHeadBytes), false});
        ASSERT_NE(identity.family, nullptr) << c.head;
        EXPECT_EQ(identity.kind, c.kind) << c.head;
    }
}

}  // namespace
