#include "InputFamilies.h"

#include <gtest/gtest.h>

#include <string>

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
    // No family reads a folder.
    const InputIdentity folder = IdentifyInput({"tiles", "", true});
    EXPECT_EQ(folder.family, nullptr);
    EXPECT_TRUE(folder.kind.empty());
}

}  // namespace
