#include "FileChooser.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include "OutputFormat.h"

namespace {

using Filters = std::vector<std::pair<std::string, std::string>>;

TEST(FileChooser, RequestsCarryTheExactTitlesAndFilters) {
    const FileChooserRequest input = InputChooserRequest();
    EXPECT_FALSE(input.save);
    EXPECT_EQ(input.title, "数値地図ファイル選択");
    EXPECT_EQ(input.filters, (Filters{{"  数値地図", "*.?em"},
                                      {"基盤地図情報DEM(*.xml;*.zip)", "*.xml;*.zip"},
                                      {" すべてのファイル", "*.*"}}));
    EXPECT_EQ(input.initialName, "");
    EXPECT_TRUE(input.multiple);

    const FileChooserRequest texture = TextureChooserRequest();
    EXPECT_FALSE(texture.save);
    EXPECT_EQ(texture.title, "テクスチャファイル選択");
    EXPECT_FALSE(texture.multiple);
    EXPECT_EQ(texture.filters, (Filters{{"GIFファイル(*.GIF)", "*.GIF"},
                                        {"BMPファイル(*.BMP)", "*.BMP"},
                                        {"JPEGファイル(*.JPG)", "*.JP*"},
                                        {"すべてのファイル", "*.*"}}));

    const FileChooserRequest output = OutputChooserRequest("a.b.wrl");
    EXPECT_TRUE(output.save);
    EXPECT_EQ(output.title, "VRML(1.0)ファイル保存");
    EXPECT_EQ(output.filters, (Filters{{"VRMLファイル(*.WRL)", "*.WRL"},
                                       {"glTFバイナリ(*.GLB)", "*.GLB"},
                                       {"STLファイル(*.STL)", "*.STL"},
                                       {"すべてのファイル", "*.*"}}));
    EXPECT_EQ(output.initialName, "a.b.wrl");
}

TEST(FileChooser, EachOutputFilterWritesTheFormatItsPatternNames) {
    const FileChooserRequest output = OutputChooserRequest("a.wrl");
    for (std::size_t k = 0; k < output.filters.size(); ++k) {
        const std::string& pattern = output.filters[k].second;
        // "*.GLB" names what "model.GLB" is written as; "*.*" names no format: VRML.
        EXPECT_EQ(FormatOfFilter(static_cast<int>(k)),
                  FormatOfName("model" + pattern.substr(1), OutputFormat::Vrml))
            << pattern;
    }
}

TEST(FileChooser, PatternsMatchWithoutRegardToCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"*.?em", "*.?[Ee][Mm]"},
        {"*.GIF", "*.[Gg][Ii][Ff]"},
        {"*.JP*", "*.[Jj][Pp]*"},
        {"*.WRL", "*.[Ww][Rr][Ll]"},
        {"*.*", "*"},  // also names without a full stop
        {"*.7z", "*.7[Zz]"},
        {"*.xml;*.zip", "*.[Xx][Mm][Ll];*.[Zz][Ii][Pp]"},
    };
    for (const auto& [pattern, expected] : cases)
        EXPECT_EQ(CaseInsensitivePattern(pattern), expected) << pattern;
}

TEST(FileChooser, WildcardKeepsDescriptionsWhole) {
#ifdef __WXGTK__
    EXPECT_EQ(ChooserWildcard(InputChooserRequest()).utf8_string(),
              "  数値地図|*.?[Ee][Mm]|基盤地図情報DEM(*.xml;*.zip)|*.[Xx][Mm][Ll];*.[Zz][Ii][Pp]| "
              "すべてのファイル|*");
#else
    EXPECT_EQ(ChooserWildcard(InputChooserRequest()).utf8_string(),
              "  数値地図|*.?em|基盤地図情報DEM(*.xml;*.zip)|*.xml;*.zip| すべてのファイル|*.*");
#endif
}

}  // namespace
