/*
 * Checks what the file choosers ask for and how that turns into a toolkit dialog. A request
 * carries the title, the initial name, the open, save and multiple settings and a list of filters,
 * each a description paired with its pattern. ChooserWildcard flattens that list into the single
 * string wxFileDialog takes, and FormatOfFilter goes back from a position in the save chooser's
 * list to an output format. On GTK the last test also builds a real dialog and puts file names to
 * the filter it has selected.
 */
#include "FileChooser.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/string.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

#include "OutputFormat.h"

namespace {

using Filters = std::vector<std::pair<std::string, std::string>>;

TEST(FileChooser, RequestsCarryTheExactTitlesAndFilters) {
    const FileChooserRequest input = InputChooserRequest();
    EXPECT_FALSE(input.save);
    EXPECT_EQ(input.title, "数値地図ファイル選択");
    // The lists are compared whole, so order, leading blanks and letter case all count. A
    // description need not name every pattern: the first one shows *.tif, while its pattern also
    // takes *.tiff.
    EXPECT_EQ(input.filters, (Filters{{"標高データ(*.?em; *.xml; *.zip; *.tif; *.png; *.txt)",
                                       "*.?em;*.xml;*.zip;*.tif;*.tiff;*.png;*.txt"},
                                      {"  数値地図", "*.?em"},
                                      {"基盤地図情報DEM(*.xml;*.zip)", "*.xml;*.zip"},
                                      {"GeoTIFF(*.tif)", "*.tif;*.tiff"},
                                      {"標高タイル(*.png;*.txt;*.zip)", "*.png;*.txt;*.zip"},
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
                                        {"PNGファイル(*.PNG)", "*.PNG"},
                                        {"すべてのファイル", "*.*"}}));

    // The name has two full stops so that a proposed name cut or rebuilt at the first one would
    // show up in initialName.
    const FileChooserRequest output = OutputChooserRequest("a.b.wrl");
    EXPECT_TRUE(output.save);
    EXPECT_EQ(output.title, "VRML(1.0)ファイル保存");
    EXPECT_EQ(output.filters, (Filters{{"VRMLファイル(*.WRL)", "*.wrl"},
                                       {"glTFバイナリ(*.GLB)", "*.glb"},
                                       {"STLファイル(*.STL)", "*.stl"},
                                       {"GeoTIFF(*.TIF)", "*.tif"},
                                       {"3MFファイル(*.3MF)", "*.3mf"},
                                       {"webページ(*.HTML)", "*.html"},
                                       {"すべてのファイル", "*.*"}}));
    EXPECT_EQ(output.initialName, "a.b.wrl");
}

// FormatOfFilter is given only a position, so the order of the save chooser's filters and the
// formats it returns must change together.
TEST(FileChooser, EachOutputFilterWritesTheFormatItsPatternNames) {
    const FileChooserRequest output = OutputChooserRequest("a.wrl");
    for (std::size_t k = 0; k < output.filters.size(); ++k) {
        const std::string& pattern = output.filters[k].second;
        // "*.glb" names what "model.glb" is written as; "*.*" names no format: VRML.
        EXPECT_EQ(FormatOfFilter(static_cast<int>(k)),
                  FormatOfName("model" + pattern.substr(1), OutputFormat::Vrml))
            << pattern;
    }
}

// Only letters become bracket pairs; digits, wildcards, full stops and the semicolons between
// patterns stay as they are.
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

// Descriptions contain patterns too, such as (*.xml;*.zip), and must come through unchanged: on
// GTK only the pattern after each description is rewritten.
TEST(FileChooser, WildcardKeepsDescriptionsWhole) {
#ifdef __WXGTK__
    EXPECT_EQ(ChooserWildcard(InputChooserRequest()).utf8_string(),
              "標高データ(*.?em; *.xml; *.zip; *.tif; *.png; *.txt)|*.?[Ee][Mm];*.[Xx][Mm][Ll];"
              "*.[Zz][Ii][Pp];*.[Tt][Ii][Ff];*.[Tt][Ii][Ff][Ff];*.[Pp][Nn][Gg];*.[Tt][Xx][Tt]|"
              "  数値地図|*.?[Ee][Mm]|基盤地図情報DEM(*.xml;*.zip)|*.[Xx][Mm][Ll];*.[Zz][Ii][Pp]|"
              "GeoTIFF(*.tif)|*.[Tt][Ii][Ff];*.[Tt][Ii][Ff][Ff]|標高タイル(*.png;*.txt;*.zip)|"
              "*.[Pp][Nn][Gg];*.[Tt][Xx][Tt];*.[Zz][Ii][Pp]| すべてのファイル|*");
#else
    EXPECT_EQ(ChooserWildcard(InputChooserRequest()).utf8_string(),
              "標高データ(*.?em; *.xml; *.zip; *.tif; *.png; *.txt)|"
              "*.?em;*.xml;*.zip;*.tif;*.tiff;*.png;*.txt|"
              "  数値地図|*.?em|基盤地図情報DEM(*.xml;*.zip)|*.xml;*.zip|"
              "GeoTIFF(*.tif)|*.tif;*.tiff|標高タイル(*.png;*.txt;*.zip)|*.png;*.txt;*.zip|"
              " すべてのファイル|*.*");
#endif
}

#ifdef __WXGTK__
// GTK's chooser lists what its selected filter passes, matched by GTK itself. The open chooser
// as the dialog builds it opens on a filter that passes every kind the program reads, in any
// case, and nothing else.
TEST(FileChooser, InputChooserOpensOnAFilterThatShowsEveryKindTheProgramReads) {
    const FileChooserRequest input = InputChooserRequest();
    wxFileDialog dialog(nullptr, wxString::FromUTF8(input.title), wxString(), wxString(),
                        ChooserWildcard(input), wxFD_OPEN | wxFD_MULTIPLE);
    // Position 0 is the combined elevation filter, the one the names below are tried against.
    dialog.SetFilterIndex(0);

    // GTK's own structure for what a filter is asked about.
    struct FilterInfo {
        // GTK reads this structure through a pointer, so the order and types of the fields must
        // stay exactly as GTK lays them out.
        int contains;  // GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME
        const char* filename;
        const char* uri;
        const char* displayName;
        const char* mimeType;
    };
    // Both functions are looked up by name in the libraries already loaded, so no GTK header is
    // needed. A name that is not found gives null, hence the checks before the first call.
    const auto selectedFilter =
        reinterpret_cast<void* (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_filter"));
    const auto passes = reinterpret_cast<int (*)(void*, const FilterInfo*)>(
        dlsym(RTLD_DEFAULT, "gtk_file_filter_filter"));
    ASSERT_NE(selectedFilter, nullptr);
    ASSERT_NE(passes, nullptr);
    void* filter = selectedFilter(dialog.GetHandle());
    ASSERT_NE(filter, nullptr);

    // The refused names probe the edges: in "sheet.em" the ? takes the e and leaves only m for the
    // two letters still due, and "archive.zipx" has a letter left over after zip.
    const std::pair<const char*, bool> names[] = {
        {"sheet.mem", true},
        {"SHEET.MEM", true},
        {"5338.lem", true},
        {"FG-GML-5338-04-DEM5A.zip", true},
        {"FG-GML-5338-04-DEM5A.ZIP", true},
        {"FG-GML-5338-04-00-DEM5A-20161001.xml", true},
        {"N035E138_AVE_DSM.tif", true},
        {"dem.TIFF", true},
        {"12900.png", true},
        {"6463.TXT", true},
        {"readme.pdf", false},
        {"model.wrl", false},
        {"sheet.em", false},
        {"archive.zipx", false},
    };
    for (const auto& [name, shown] : names) {
        const std::string path = "/maps/" + std::string(name);
        // The bits 1 and 4 tell GTK that the file name and the display name are filled in; the two
        // null fields are not announced. The path is kept in a variable because the structure only
        // points into it.
        const FilterInfo info{1 | 4, path.c_str(), nullptr, name, nullptr};
        EXPECT_EQ(passes(filter, &info) != 0, shown) << name;
    }
}
#endif

}  // namespace
