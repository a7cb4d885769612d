#include "ShortenedName.h"

#include <gtest/gtest.h>

namespace {

// A width of one unit a character, whatever its size in bytes.
int Characters(std::string_view text) {
    int count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

TEST(ShortenedName, KeepsAGsiNamesMeshCodeAndAnyOtherNamesEnds) {
    const struct {
        const char* name;
        int room;
        const char* shown;
    } cases[] = {
        {"FG-GML-5238-10-DEM5A.zip", 24, "FG-GML-5238-10-DEM5A.zip"},  // fits
        // The common prefix goes first, then the product's end, the code and extension last.
        {"FG-GML-5238-10-DEM5A.zip", 18, "…5238-10-DEM5A.zip"},
        {"FG-GML-5238-10-DEM5A.zip", 16, "…5238-10-DE….zip"},
        {"FG-GML-5238-10-DEM5A.zip", 14, "…5238-10-….zip"},
        {"FG-GML-5238-10-DEM5A.zip", 9, "…5238-10…"},
        {"FG-GML-5238-10-DEM5A.zip", 8, "5238-10…"},
        {"FG-GML-5238-10-DEM5A.zip", 5, "5238-10"},  // nothing fits: the code still shows
        {"FG-GML-533946-DEM10B-20161001.xml", 20, "…533946-DEM10B-….xml"},
        {"FG-GML-5238-74-00-DEM5A-20161001.xml", 25, "…5238-74-00-DEM5A-20….xml"},
        {"FG-GML-5238", 6, "…5238"},
        {"FG-GML-5238", 4, "5238"},  // the code alone
        // Not a GSI name: the middle goes.
        {"abcdefghij.mem", 9, "abcd….mem"},
        {"地形データ一覧表.mem", 8, "地形デー…mem"},
        {"FG-GML-ab.zip", 6, "FG-…ip"},  // no mesh code after the prefix
    };
    for (const auto& c : cases) {
        const std::string shown = ShortenedFileName(c.name, c.room, Characters);
        EXPECT_EQ(shown, c.shown) << c.name << " in " << c.room;
    }
}

}  // namespace
