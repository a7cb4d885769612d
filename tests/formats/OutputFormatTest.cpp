/*
 * Pins down how an output format is chosen from a file name, a word or a position in the file
 * chooser, and how a name gets the extension of its format. The checks are tables or single calls
 * of functions that take a name or number and return a value, so they share no state and can run
 * in any order. An unknown extension or word gives no format, while the calls with a fallback and
 * the chooser positions always end in one.
 */
#include "OutputFormat.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(OutputFormat, ExtensionDecidesInAnyCase) {
    const struct {
        const char* path;
        std::optional<OutputFormat> format;
    } cases[] = {
        {"a.glb", OutputFormat::Glb},
        {"maps/A.GLB", OutputFormat::Glb},
        {"x.Stl", OutputFormat::Stl},
        {"a.b.stl", OutputFormat::Stl},
        {"a.wrl", OutputFormat::Vrml},
        {"a.WRL", OutputFormat::Vrml},
        {"a.vrml", std::nullopt},
        {"a.stl.txt", std::nullopt},
        {"glb", std::nullopt},
        {"maps.glb/model", std::nullopt},
        {"maps.glb\\model", std::nullopt},
        {"C:\\maps\\model.STL", OutputFormat::Stl},
        {".glb", OutputFormat::Glb},
        {"dem.tif", OutputFormat::Tif},
        {"maps/DEM.TIFF", OutputFormat::Tif},
        {"dem.tif.xml", std::nullopt},
        {"dem.tf", std::nullopt},
        {"print.3mf", OutputFormat::ThreeMf},
        {"maps/PRINT.3MF", OutputFormat::ThreeMf},
        {"page.html", OutputFormat::Html},
        {"maps/Page.HTM", OutputFormat::Html},
        {"page.html.txt", std::nullopt},
        {"page.xhtml", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatOfExtension(c.path), c.format) << c.path;
}

TEST(OutputFormat, NameWithoutKnownExtensionTakesTheFallback) {
    EXPECT_EQ(FormatOfName("model", OutputFormat::Stl), OutputFormat::Stl);
    EXPECT_EQ(FormatOfName("model.txt", OutputFormat::Glb), OutputFormat::Glb);
    EXPECT_EQ(FormatOfName("model.glb", OutputFormat::Stl), OutputFormat::Glb);
    EXPECT_EQ(FormatOfName("model.wrl", OutputFormat::Stl), OutputFormat::Vrml);
}

// Positions count from 0. The last entry and a position below 0 both fall back to Vrml.
TEST(OutputFormat, ChooserFiltersInTheirOrder) {
    EXPECT_EQ(FormatOfFilter(0), OutputFormat::Vrml);
    EXPECT_EQ(FormatOfFilter(1), OutputFormat::Glb);
    EXPECT_EQ(FormatOfFilter(2), OutputFormat::Stl);
    EXPECT_EQ(FormatOfFilter(3), OutputFormat::Tif);
    EXPECT_EQ(FormatOfFilter(4), OutputFormat::ThreeMf);
    EXPECT_EQ(FormatOfFilter(5), OutputFormat::Html);
    EXPECT_EQ(FormatOfFilter(6), OutputFormat::Vrml);  // "すべてのファイル"
    EXPECT_EQ(FormatOfFilter(-1), OutputFormat::Vrml);
}

// Goes from word to format and back, then through the extension. ".tiff" and ".htm" are accepted
// when read but are not what FormatExtension gives.
TEST(OutputFormat, NamesAndExtensionsRoundTrip) {
    for (const char* word : {"wrl", "glb", "stl", "tif", "3mf", "html"}) {
        const std::optional<OutputFormat> format = FormatNamed(word);
        ASSERT_TRUE(format) << word;
        EXPECT_EQ(std::string(FormatWord(*format)), word);
        EXPECT_EQ(std::string(FormatExtension(*format)), std::string(".") + word);
        EXPECT_EQ(FormatOfExtension(std::string("a") + FormatExtension(*format)), format);
    }
    // Words are matched exactly, unlike extensions, which ignore case.
    EXPECT_EQ(FormatNamed("GLB"), std::nullopt);
    EXPECT_EQ(FormatNamed("vrml"), std::nullopt);
    EXPECT_EQ(FormatNamed(""), std::nullopt);
}

// A known extension is replaced, whichever format it belongs to; an unknown one is taken as part
// of the name and kept, so "地形.v2" becomes "地形.v2.wrl" and not "地形.wrl".
TEST(OutputFormat, NameTakesTheFormatsExtension) {
    const struct {
        const char* path;
        OutputFormat format;
        const char* named;
    } cases[] = {
        {"/maps/地形", OutputFormat::Glb, "/maps/地形.glb"},
        {"/maps/地形.wrl", OutputFormat::Glb, "/maps/地形.glb"},
        {"/maps/地形.GLB", OutputFormat::Stl, "/maps/地形.stl"},
        {"/maps/地形.stl", OutputFormat::Stl, "/maps/地形.stl"},
        {"/maps/地形.v2", OutputFormat::Vrml, "/maps/地形.v2.wrl"},
        {"/maps/FG-GML-5238-74-DEM5A.zip", OutputFormat::Vrml,
         "/maps/FG-GML-5238-74-DEM5A.zip.wrl"},
        {"/maps.glb/model", OutputFormat::Stl, "/maps.glb/model.stl"},
        {"C:\\maps.stl\\model", OutputFormat::Glb, "C:\\maps.stl\\model.glb"},
        {"/maps/地形.glb", OutputFormat::Tif, "/maps/地形.tif"},
        {"/maps/地形.TIFF", OutputFormat::Stl, "/maps/地形.stl"},
        {"/maps/地形.stl", OutputFormat::ThreeMf, "/maps/地形.3mf"},
        {"/maps/地形.3MF", OutputFormat::Html, "/maps/地形.html"},
        {"/maps/地形.htm", OutputFormat::Glb, "/maps/地形.glb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameWithFormatExtension(c.path, c.format), c.named) << c.path;
}
