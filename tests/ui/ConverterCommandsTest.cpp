// The commands behind the buttons: loading, the texture name, writing, and the ways the
// dialog ends.
#include <atomic>
#include <cctype>
#include <clocale>
#include <cstdlib>
#ifdef __WXGTK__
#include <dlfcn.h>
#endif
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "Conversion.h"
#include "ConverterApp.h"
#include "ConverterDialog.h"
#include "FaultWords.h"
#include "FileChooser.h"
#include "GsiTestFiles.h"
#include "HeightMetres.h"
#include "MeshGenerator.h"
#include "MessageLocale.h"
#include "PathParts.h"
#include "PlannedModel.h"
#include "PrepareMesh.h"
#include "Resource.h"
#include "TerrainGrid.h"
#include "TestFiles.h"
#include "TileTestFiles.h"
#include "UiTestSupport.h"

namespace {

// Counts the height blocks returned, to see the grid given back exactly once (by whichever
// thread held it last).
std::atomic<int> blocksGiven{0};
void* TakeCountedBlock(std::size_t bytes) {
    return std::malloc(bytes);
}
void GiveCountedBlock(void* block) {
    ++blocksGiven;
    std::free(block);
}
const GridBlockSource kCountingSource{TakeCountedBlock, GiveCountedBlock};

// Whether label shows name followed by tail: whole, or shortened, each cut marked by "…" and
// what is left of the name in its order; a GSI name ("FG-GML-5238-74-...") keeps its mesh code
// ("5238-74") whole, since that is what tells two downloads apart.
bool ShowsName(const std::string& label, const std::string& name, const std::string& tail) {
    if (label.size() < tail.size() || label.compare(label.size() - tail.size(), tail.size(), tail))
        return false;
    const std::string shown = label.substr(0, label.size() - tail.size());
    if (shown == name) return true;
    const std::string mark = "…";
    if (shown.size() >= name.size() + mark.size()) return false;
    std::size_t at = 0;
    for (std::size_t from = 0; from <= shown.size();) {
        std::size_t cut = shown.find(mark, from);
        if (cut == std::string::npos) cut = shown.size();
        const std::string piece = shown.substr(from, cut - from);
        const std::size_t found = name.find(piece, at);
        if (found == std::string::npos) return false;
        at = found + piece.size();
        from = cut + mark.size();
    }
    const std::string prefix = "FG-GML-";
    if (name.rfind(prefix, 0) == 0) {
        std::size_t end = prefix.size();
        while (end < name.size() && (std::isdigit(static_cast<unsigned char>(name[end])) ||
                                     (name[end] == '-' && end + 1 < name.size() &&
                                      std::isdigit(static_cast<unsigned char>(name[end + 1])))))
            ++end;
        if (shown.find(name.substr(prefix.size(), end - prefix.size())) == std::string::npos)
            return false;
    }
    return true;
}

class ConverterCommands : public OpenConverterDialog {
  protected:
    void Load(const std::string& path) {
        chooser.Answer(path);
        Click(dialog, IDC_INPUT);
    }

    TempFolder folder;
};

TEST_F(ConverterCommands, InputShowsNameAndSizeAndProposesAnOutputSize) {
    Load(WriteTestMesh(folder, "ab.mem", 200, 150));
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].title, "数値地図ファイル選択");
    ASSERT_TRUE(dialog->Grid().usable);
    EXPECT_EQ(Text(dialog, IDC_INPUT_NAME), "ab.mem 200X150");
    EXPECT_EQ(Text(dialog, IDC_OUT_COLS), " 80");
    EXPECT_EQ(Text(dialog, IDC_OUT_ROWS), " 80");
    // The dialog holds the file's terrain: a point of rolling terrain is not flat everywhere.
    bool tilted = false;
    for (int i = 0; i < 199 && !tilted; ++i) tilted = GridPoint(dialog->Grid(), 1, i).ny < 0.99999f;
    EXPECT_TRUE(tilted);

    Load(WriteTestMesh(folder, "small.mem", 50, 40));
    EXPECT_EQ(Text(dialog, IDC_INPUT_NAME), "small.mem 50X40");
    EXPECT_EQ(Text(dialog, IDC_OUT_COLS), " 50");
    EXPECT_EQ(Text(dialog, IDC_OUT_ROWS), " 40");
}

TEST_F(ConverterCommands, NamesKeepEveryStopAndCharacter) {
    Load(WriteTestMesh(folder, "a.b.mem", 20, 12));
    EXPECT_EQ(Text(dialog, IDC_INPUT_NAME), "a.b.mem 20X12");
    Load(WriteTestMesh(folder, "東京&箱根.mem", 30, 11));
    EXPECT_EQ(Text(dialog, IDC_INPUT_NAME), "東京&箱根.mem 30X11");

    chooser.Answer(folder.File("out.wrl"));
    Click(dialog, IDC_OUTPUT);
    ASSERT_EQ(chooser.requests.size(), 3u);
    EXPECT_EQ(chooser.requests[2].initialName, "東京&箱根.wrl");
}

TEST_F(ConverterCommands, FailedLoadEmptiesTheLabelAndKeepsTheSizes) {
    Load(WriteTestMesh(folder, "ab.mem", 200, 150));
    Load(folder.File("missing.mem"));
    EXPECT_FALSE(dialog->Grid().usable);
    EXPECT_EQ(Text(dialog, IDC_INPUT_NAME), "");
    EXPECT_EQ(Text(dialog, IDC_OUT_COLS), " 80");
    EXPECT_EQ(Text(dialog, IDC_OUT_ROWS), " 80");

    // A rejected header fails the same way.
    const std::string junk = folder.File("junk.mem");
    std::ofstream(junk) << "not an elevation file\n";
    Load(junk);
    EXPECT_EQ(Text(dialog, IDC_INPUT_NAME), "");

    // Nothing can be written now: "出力" opens no chooser.
    const std::size_t asked = chooser.requests.size();
    Click(dialog, IDC_OUTPUT);
    EXPECT_EQ(chooser.requests.size(), asked);
}

// A folder of elevation tiles, which the input chooser cannot pick, dropped on the dialog loads
// as a file chosen there does: the label names the folder with the tiles' grid, "出力" proposes
// the folder's name; a file dropped loads as itself. A drop of nothing loads nothing.
TEST_F(ConverterCommands, FoldersAndFilesDroppedOnTheDialogLoadAsIfChosen) {
    auto flat = [](double, double) { return 120.0; };
    const std::string tiles = folder.File("dem5a_png");
    const TileKey first = TileAt(15, 35.36, 138.73);
    for (int64_t x = 0; x < 2; ++x) {
        const std::string column = tiles + "/15/" + std::to_string(first.x + x);
        std::filesystem::create_directories(column);
        WriteBytes(column + "/" + std::to_string(first.y) + ".png",
                   PngTile(TileMetres({15, first.x + x, first.y}, flat)));
    }
    auto* target = dynamic_cast<wxFileDropTarget*>(dialog->GetDropTarget());
    ASSERT_NE(target, nullptr);
    auto drop = [&](const std::vector<std::string>& paths) {
        wxArrayString names;
        for (const std::string& path : paths) names.Add(wxString::FromUTF8(path));
        return target->OnDropFiles(20, 20, names);
    };
    EXPECT_FALSE(drop({}));
    Pump(2);
    EXPECT_EQ(Text(dialog, IDC_INPUT_NAME), "");
    ASSERT_TRUE(drop({tiles}));
    ASSERT_TRUE(WaitFor([&] { return !Text(dialog, IDC_INPUT_NAME).empty(); }));
    ASSERT_TRUE(dialog->Grid().usable);
    EXPECT_EQ(dialog->Grid().cols, 512);
    EXPECT_NEAR(dialog->Grid().rows, 256, 1);
    EXPECT_EQ(Text(dialog, IDC_INPUT_NAME), "dem5a_png 512X" + std::to_string(dialog->Grid().rows));
    EXPECT_EQ(dialog->Grid().heights[100 * 512 + 100], HeightOfMetres(120.0));
    chooser.Answer(folder.File("out.wrl"));
    Click(dialog, IDC_OUTPUT);
    ASSERT_FALSE(chooser.requests.empty());
    EXPECT_EQ(chooser.requests.back().initialName, "dem5a_png.wrl");

    ASSERT_TRUE(drop({WriteTestMesh(folder, "north.mem", 30, 20)}));
    ASSERT_TRUE(WaitFor([&] { return Text(dialog, IDC_INPUT_NAME) == "north.mem 30X20"; }));
}

// 基盤地図情報 DEM files: a zip of tiles, or several documents chosen at once, are joined into
// one grid; the label names the first file with the joined size.
TEST_F(ConverterCommands, DemFilesChosenTogetherAreJoined) {
    auto tile = [](const std::string& meshCode) {
        DemXmlParts parts;
        parts.meshCode = meshCode;
        parts.cols = 100;
        parts.rows = 60;
        parts.tuples = LandTuples(100 * 60, 10, 0.25);
        return DemXml(parts);
    };
    const std::string zip = folder.File("FG-GML-5238-74-DEM5A.zip");
    WriteBytes(zip, ZipBytes({{"a.xml", tile("52387400")}, {"b.xml", tile("52387401")}}));
    chooser.AnswerMany({zip});
    Click(dialog, IDC_INPUT);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_TRUE(chooser.requests[0].multiple);
    EXPECT_TRUE(dialog->Grid().usable);
    EXPECT_TRUE(ShowsName(Text(dialog, IDC_INPUT_NAME), "FG-GML-5238-74-DEM5A.zip", " 200X60"))
        << Text(dialog, IDC_INPUT_NAME);
    // The mesh code, which tells two downloads apart, shows in the narrow label.
    EXPECT_NE(Text(dialog, IDC_INPUT_NAME).find("5238-74"), std::string::npos)
        << Text(dialog, IDC_INPUT_NAME);
    EXPECT_EQ(Text(dialog, IDC_OUT_COLS), " 80");
    EXPECT_EQ(Text(dialog, IDC_OUT_ROWS), " 60");
    chooser.Answer(std::nullopt);
    Click(dialog, IDC_OUTPUT);
    ASSERT_EQ(chooser.requests.size(), 2u);
    EXPECT_EQ(chooser.requests[1].initialName, "FG-GML-5238-74-DEM5A.wrl");

    const std::string north = folder.File("north.xml");
    const std::string south = folder.File("south.xml");
    WriteBytes(north, tile("52387410"));
    WriteBytes(south, tile("52387400"));
    chooser.AnswerMany({north, south});
    Click(dialog, IDC_INPUT);
    EXPECT_TRUE(ShowsName(Text(dialog, IDC_INPUT_NAME), "north.xml", " 他 1 件 100X120"))
        << Text(dialog, IDC_INPUT_NAME);
    EXPECT_EQ(dialog->Grid().sourcePath, north);

    // A refused set fails as any load does.
    chooser.AnswerMany({north, WriteTestMesh(folder, "ab.mem", 20, 20)});
    Click(dialog, IDC_INPUT);
    EXPECT_FALSE(dialog->Grid().usable);
    EXPECT_EQ(Text(dialog, IDC_INPUT_NAME), "");
}

TEST_F(ConverterCommands, CancelledInputKeepsWhatWasShown) {
    Load(WriteTestMesh(folder, "ab.mem", 200, 150));
    chooser.Answer(std::nullopt);
    Click(dialog, IDC_INPUT);
    EXPECT_EQ(Text(dialog, IDC_INPUT_NAME), "ab.mem 200X150");
    EXPECT_TRUE(dialog->Grid().usable);
    EXPECT_FALSE(wxIsBusy());
}

TEST_F(ConverterCommands, OutputWithoutAGridOpensNothing) {
    Click(dialog, IDC_OUTPUT);
    EXPECT_TRUE(chooser.requests.empty());
}

TEST_F(ConverterCommands, TextureSetAndClear) {
    chooser.Answer(std::string("/any/where/relief.gif"));
    Click(dialog, IDC_TEXTURE_SET);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].title, "テクスチャファイル選択");
    EXPECT_EQ(Text(dialog, IDC_TEXTURE_NAME), "relief.gif");
    EXPECT_TRUE(dialog->BuildOutputOptions().writeTexCoords);

    chooser.Answer(std::nullopt);
    Click(dialog, IDC_TEXTURE_SET);
    EXPECT_EQ(Text(dialog, IDC_TEXTURE_NAME), "relief.gif");
    EXPECT_EQ(dialog->BuildOutputOptions().textureName, "relief.gif");

    Click(dialog, IDC_HYPSOMETRIC);
    Click(dialog, IDC_TEXTURE_CLEAR);
    EXPECT_EQ(Text(dialog, IDC_TEXTURE_NAME), "");
    const OutputOptions options = dialog->BuildOutputOptions();
    EXPECT_EQ(options.textureName, "");
    EXPECT_FALSE(options.writeTexCoords);
    EXPECT_TRUE(options.hypsometric);  // left as it was

    // A three-byte name is still taken and checks the box.
    chooser.Answer(std::string("/t/a.b"));
    Click(dialog, IDC_TEXTURE_SET);
    EXPECT_EQ(Text(dialog, IDC_TEXTURE_NAME), "a.b");
    EXPECT_TRUE(dialog->BuildOutputOptions().writeTexCoords);
}

TEST_F(ConverterCommands, OutputWritesWhatTheDialogShows) {
    const std::string input = WriteTestMesh(folder, "a.b.mem", 200, 150);
    Load(input);
    wxTextCtrl* cols = static_cast<wxTextCtrl*>(dialog->FindWindow(IDC_OUT_COLS));
    cols->SetFocus();
    Pump(2);
    cols->ChangeValue("abc");
    // Clicking "出力" takes the focus first, which normalises the edit.
    dialog->FindWindow(IDC_OUTPUT)->SetFocus();
    Pump(2);
    const std::string destination = folder.File("chosen name.wrl");
    chooser.Answer(folder.File("chosen name"));
    Click(dialog, IDC_OUTPUT);

    ASSERT_EQ(chooser.requests.size(), 2u);
    const FileChooserRequest& request = chooser.requests[1];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, "VRML(1.0)ファイル保存");
    EXPECT_EQ(request.initialName, "a.b.wrl");
    // Written at the name typed with the filter's extension, with the settings shown: 10 columns
    // from "abc", 80 rows, the light and factor the read-outs show, every triangle.
    const std::string written = ReadWholeFile(destination);
    ASSERT_FALSE(written.empty());
    OutputOptions expected;
    expected.outCols = 10;
    expected.outRows = 80;
    expected.intensity = 100;
    expected.azimuth = 180;
    expected.altitude = 30;
    expected.exaggeration = 1.0;
    expected.writeSea = true;
    const Result<TerrainGrid> grid = LoadTerrain({input});
    ASSERT_TRUE(grid.Ok());
    const std::string reference = folder.File("reference.wrl");
    ASSERT_TRUE(
        PlanAndWrite(grid.Value(), RequestOf(expected), OutputFormat::Vrml, reference).Ok());
    EXPECT_EQ(written, ReadWholeFile(reference));
    EXPECT_FALSE(wxIsBusy());

    std::filesystem::remove(destination);
    chooser.Answer(std::nullopt);
    Click(dialog, IDC_OUTPUT);
    EXPECT_FALSE(std::filesystem::exists(destination));  // cancelled: nothing written
}

TEST_F(ConverterCommands, OutputThroughTheRealWriterProducesTheFile) {
    Load(WriteTestMesh(folder, "ab.mem", 30, 20));
    const std::string destination = folder.File("ab.wrl");
    chooser.Answer(destination);
    Click(dialog, IDC_OUTPUT);
    std::ifstream written(destination);
    ASSERT_TRUE(written.good());
    const std::string content((std::istreambuf_iterator<char>(written)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(content.rfind("#VRML V1.0 ascii", 0), 0u) << content.substr(0, 40);

    EXPECT_TRUE(dialog->IsShown());
}

// Every file in folder, by name.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().u8string());
    return names;
}

// The reasons as the system gives them: the common ones in Japanese words of the dialog's own,
// on every system.
constexpr const char* kMissingFolder = "x.wrl を保存できませんでした（ファイルがありません）";
constexpr const char* kFolder = "フォルダ.wrl を保存できませんでした（フォルダです）";
constexpr const char* kMissingFile = "missing.mem を開けません（ファイルがありません）";
constexpr const char* kMissingImage =
    "テクスチャ画像 relief.png を読み込めません（ファイルがありません）";

// A save that fails says why in a message box of its own, in Japanese and naming the file, and
// leaves nothing behind; without it the chooser would close as after a save that worked.
TEST_F(ConverterCommands, FailedSaveSaysWhyAndLeavesNothing) {
    Load(WriteTestMesh(folder, "ab.mem", 30, 20));
    std::filesystem::create_directory(std::filesystem::u8path(folder.File("フォルダ.wrl")));
    const std::set<std::string> before = FilesIn(folder.Path());
    const struct {
        std::string path;
        int filter;
        const char* message;
    } cases[] = {
        {folder.File("no/such/folder/x.wrl"), 0, kMissingFolder},
        {folder.File("フォルダ.wrl"), kEveryFileFilter, kFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        MessageCatcher catcher;
        chooser.Answer(c.path, c.filter);
        Click(dialog, IDC_OUTPUT);
        ASSERT_EQ(catcher.messages.size(), 1u);
        EXPECT_EQ(catcher.messages[0].text.rfind(c.message, 0), 0u) << catcher.messages[0].text;
        EXPECT_EQ(catcher.messages[0].caption, dialog->GetTitle().utf8_string());
        EXPECT_EQ(FilesIn(folder.Path()), before);
        EXPECT_FALSE(wxIsBusy());
    }
    // A save that works says nothing.
    MessageCatcher catcher;
    chooser.Answer(folder.File("ab.wrl"));
    Click(dialog, IDC_OUTPUT);
    EXPECT_TRUE(catcher.messages.empty());
    EXPECT_TRUE(std::filesystem::exists(folder.File("ab.wrl")));
}

// Saving over an input is refused, whatever name reaches it: the input itself, a name with
// "." and ".." in it, a link to it, any file of a join. The input stays as it was.
TEST_F(ConverterCommands, SavingOverAnInputIsRefusedWithItsName) {
    auto tile = [](const std::string& meshCode) {
        DemXmlParts parts;
        parts.meshCode = meshCode;
        parts.cols = 20;
        parts.rows = 10;
        parts.tuples = LandTuples(20 * 10, 10, 0.25);
        return DemXml(parts);
    };
    const std::string west = folder.File("west.xml");
    const std::string east = folder.File("east.xml");
    WriteBytes(west, tile("52387400"));
    WriteBytes(east, tile("52387401"));
    const std::string westBytes = ReadWholeFile(west);
    const std::string eastBytes = ReadWholeFile(east);
    std::filesystem::create_directory(folder.File("sub"));
    std::vector<std::pair<std::string, std::string>> names = {
        {west, "west.xml"},
        {east, "east.xml"},
        {folder.Path() + "/sub/../././east.xml", "east.xml"},
    };
    std::error_code linkError;
    std::filesystem::create_symlink(east, folder.File("link.wrl"), linkError);
    if (!linkError) names.push_back({folder.File("link.wrl"), "link.wrl"});
    chooser.AnswerMany({west, east});
    Click(dialog, IDC_INPUT);
    ASSERT_TRUE(dialog->Grid().usable);
    const std::set<std::string> before = FilesIn(folder.Path());
    for (const auto& [path, shown] : names) {
        SCOPED_TRACE(path);
        MessageCatcher catcher;
        chooser.Answer(path, kEveryFileFilter);
        Click(dialog, IDC_OUTPUT);
        ASSERT_EQ(catcher.messages.size(), 1u);
        EXPECT_EQ(catcher.messages[0].text,
                  shown + " は入力ファイルです。入力ファイルには保存できません");
        EXPECT_EQ(ReadWholeFile(west), westBytes);
        EXPECT_EQ(ReadWholeFile(east), eastBytes);
        EXPECT_EQ(FilesIn(folder.Path()), before);
    }
}

// The chosen texture is read for the glb and named by the VRML file: saving over it is refused
// as saving over an input is, whatever the format and whatever name reaches it, and the
// picture stays as it was.
TEST_F(ConverterCommands, SavingOverTheTextureIsRefusedWithItsName) {
    Load(WriteTestMesh(folder, "ab.mem", 30, 20));
    const std::string picture = folder.File("photo.png");
    WriteBytes(picture, "the user's picture");
    std::filesystem::create_directory(folder.File("sub"));
    chooser.Answer(picture);
    Click(dialog, IDC_TEXTURE_SET);
    ASSERT_EQ(Text(dialog, IDC_TEXTURE_NAME), "photo.png");
    std::vector<std::pair<std::string, std::string>> names = {
        {picture, "photo.png"},
        {folder.Path() + "/sub/.././photo.png", "photo.png"},
    };
    std::error_code linkError;
    std::filesystem::create_symlink(picture, folder.File("link.glb"), linkError);
    if (!linkError) names.push_back({folder.File("link.glb"), "link.glb"});
    const std::set<std::string> before = FilesIn(folder.Path());
    for (const auto& [path, shown] : names) {
        SCOPED_TRACE(path);
        MessageCatcher catcher;
        chooser.Answer(path, kEveryFileFilter);
        Click(dialog, IDC_OUTPUT);
        ASSERT_EQ(catcher.messages.size(), 1u);
        EXPECT_EQ(catcher.messages[0].text,
                  shown + " はテクスチャ画像です。テクスチャ画像には保存できません");
        EXPECT_EQ(ReadWholeFile(picture), "the user's picture");
        EXPECT_EQ(FilesIn(folder.Path()), before);
    }
}

// A sheet whose corners have equal latitudes has no extent: a glb of it is refused as a solid
// is, in the dialog's words, and nothing is left behind; the VRML file is written as it is.
TEST_F(ConverterCommands, ASheetWithoutExtentMakesNoGlbAndSaysWhy) {
    MeshOptions flat;
    flat.cols = 12;
    flat.rows = 11;
    flat.lat2 = flat.lat1;
    const std::string input = folder.File("flat.mem");
    ASSERT_TRUE(WriteMeshFile(input, flat));
    Load(input);
    ASSERT_TRUE(dialog->Grid().usable);
    const std::set<std::string> before = FilesIn(folder.Path());
    for (const int filter : {1, 2}) {  // glTF, STL
        SCOPED_TRACE(filter);
        MessageCatcher catcher;
        chooser.Answer(folder.File("flat.model"), filter);
        Click(dialog, IDC_OUTPUT);
        ASSERT_EQ(catcher.messages.size(), 1u);
        EXPECT_EQ(catcher.messages[0].text, "東西または南北の広がりがないため、モデルを作れません");
        EXPECT_EQ(FilesIn(folder.Path()), before);
    }
    MessageCatcher catcher;
    chooser.Answer(folder.File("flat.wrl"), 0);
    Click(dialog, IDC_OUTPUT);
    EXPECT_TRUE(catcher.messages.empty());
    EXPECT_TRUE(std::filesystem::exists(folder.File("flat.wrl")));
}

// A failed load shows no message box: the label empties, the sizes stay, and the label's
// tooltip holds the reason in Japanese. A load that works lists its files there instead.
TEST_F(ConverterCommands, FailedLoadPutsTheReasonInTheLabelsTooltip) {
    const std::string good = WriteTestMesh(folder, "ab.mem", 200, 150);
    const std::string junk = folder.File("junk.mem");
    std::ofstream(junk) << "not an elevation file\n";
    const std::string empty = folder.File("empty.xml");
    std::ofstream(empty).close();
    wxWindow* label = dialog->FindWindow(IDC_INPUT_NAME);
    const auto tooltip = [label] {
        return label->GetToolTip() ? label->GetToolTip()->GetTip().utf8_string() : std::string();
    };
    const struct {
        std::string path;
        const char* says;  // what the tooltip must hold
    } cases[] = {
        {folder.File("missing.mem"), kMissingFile},
        {junk, "junk.mem"},
        {empty, "empty.xml"},
        {folder.Path(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Load(good);
        EXPECT_EQ(tooltip(), good);
        MessageCatcher catcher;
        Load(c.path);
        EXPECT_TRUE(catcher.messages.empty());
        EXPECT_EQ(Text(dialog, IDC_INPUT_NAME), "");
        EXPECT_EQ(Text(dialog, IDC_OUT_COLS), " 80");
        const Result<TerrainGrid> failed = LoadTerrain({c.path});
        ASSERT_FALSE(failed);
        EXPECT_EQ(tooltip(), FaultInJapanese(failed.Failure()));
        EXPECT_NE(tooltip().find(c.says), std::string::npos) << tooltip();
        // Japanese words, not the converter's English.
        EXPECT_EQ(tooltip().find("cannot"), std::string::npos) << tooltip();
        EXPECT_FALSE(tooltip().empty());
    }
}

// The label keeps the grid's size in view: a long name loses its middle, a join says how many
// other files it holds, and the tooltip lists every file.
TEST_F(ConverterCommands, LabelShortensLongNamesAndCountsAJoin) {
    wxWindow* label = dialog->FindWindow(IDC_INPUT_NAME);
    const int width = label->GetSize().x;
    const auto fits = [&](const std::string& text) {
        wxClientDC dc(label);
        dc.SetFont(label->GetFont());
        return dc.GetTextExtent(wxString::FromUTF8(text)).x <= width;
    };
    const std::string longName = "FG-GML-5238-74-00-DEM5A-20161001-with-a-long-tail.mem";
    Load(WriteTestMesh(folder, longName, 800, 150));
    std::string shown = Text(dialog, IDC_INPUT_NAME);
    EXPECT_TRUE(ShowsName(shown, longName, " 800X150")) << shown;
    // The code before everything: where the label is too narrow for the code and the size,
    // the code stays whole (the size and the files are in the tooltip's reach).
    EXPECT_NE(shown.find("5238-74-00"), std::string::npos) << shown;
    EXPECT_TRUE(fits(shown) || shown.rfind("5238-74-00 ", 0) == 0) << shown;
    EXPECT_EQ(label->GetToolTip()->GetTip().utf8_string(), folder.File(longName));

    auto tile = [](const std::string& meshCode) {
        DemXmlParts parts;
        parts.meshCode = meshCode;
        parts.cols = 20;
        parts.rows = 10;
        parts.tuples = LandTuples(20 * 10, 10, 0.25);
        return DemXml(parts);
    };
    std::vector<std::string> tiles;
    for (const char* code : {"52387400", "52387401", "52387402"}) {
        tiles.push_back(folder.File("FG-GML-5238-74-" + std::string(code).substr(6) +
                                    "-DEM5A-20161001-with-a-long-tail.xml"));
        WriteBytes(tiles.back(), tile(code));
    }
    chooser.AnswerMany(tiles);
    Click(dialog, IDC_INPUT);
    ASSERT_TRUE(dialog->Grid().usable);
    shown = Text(dialog, IDC_INPUT_NAME);
    EXPECT_TRUE(ShowsName(shown, FileNameAndExtension(tiles[0]), " 他 2 件 60X10")) << shown;
    EXPECT_NE(shown.find("5238-74-00"), std::string::npos) << shown;
    EXPECT_TRUE(fits(shown) || shown.rfind("5238-74-00 ", 0) == 0) << shown;
    EXPECT_EQ(label->GetToolTip()->GetTip().utf8_string(),
              tiles[0] + "\n" + tiles[1] + "\n" + tiles[2]);

    // A short name stays whole.
    Load(WriteTestMesh(folder, "ab.mem", 20, 12));
    EXPECT_EQ(Text(dialog, IDC_INPUT_NAME), "ab.mem 20X12");
}

// The save chooser opens beside the input with its name and the extension of the format saved
// last; a name's model extension decides the format whatever the filter, a format's filter
// decides the format and the extension of a name without one, "すべてのファイル" leaves the
// name as typed (VRML without a model extension).
TEST_F(ConverterCommands, SaveFilterDecidesFormatAndExtension) {
    std::filesystem::create_directory(folder.File("maps"));
    Load(WriteTestMesh(folder, "maps/a.b.mem", 30, 20));
    const struct {
        const char* typed;
        int filter;
        const char* saved;
        const char* start;
        const char* proposed;  // the name the chooser opened with
    } cases[] = {
        {"m1", 1, "m1.glb", "glTF", "a.b.wrl"},
        {"m2.wrl", 2, "m2.wrl", "#VRML V1.0 ascii", "a.b.glb"},
        {"m3.GLB", 0, "m3.GLB", "glTF", "a.b.wrl"},
        {"m4.txt", 1, "m4.txt.glb", "glTF", "a.b.glb"},
        {"m5.stl", kEveryFileFilter, "m5.stl", "tarnquil ", "a.b.glb"},
        {"m6", kEveryFileFilter, "m6", "#VRML V1.0 ascii", "a.b.stl"},
        {"m7", 3, "m7.tif", "II*", "a.b.wrl"},
        {"m8.glb", 3, "m8.glb", "glTF", "a.b.tif"},
        {"m9.tiff", kEveryFileFilter, "m9.tiff", "II*", "a.b.glb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        chooser.Answer(folder.File(c.typed), c.filter);
        Click(dialog, IDC_OUTPUT);
        const FileChooserRequest& asked = chooser.requests.back();
        EXPECT_EQ(asked.initialFolder, folder.File("maps/"));
        EXPECT_EQ(asked.initialName, c.proposed);
        const std::string written = ReadWholeFile(folder.File(c.saved));
        EXPECT_EQ(written.rfind(c.start, 0), 0u) << written.substr(0, 16);
        if (std::string(c.typed) != c.saved) {
            EXPECT_FALSE(std::filesystem::exists(folder.File(c.typed)));
        }
    }
    // The name the chooser shows as the filter changes.
    const FileChooserRequest& asked = chooser.requests.back();
    ASSERT_TRUE(asked.nameForFilter);
    EXPECT_EQ(asked.nameForFilter("a.b.wrl", 1), "a.b.glb");
    EXPECT_EQ(asked.nameForFilter("a.b.glb", 2), "a.b.stl");
    EXPECT_EQ(asked.nameForFilter("a.b.stl", kEveryFileFilter), "a.b.stl");
    EXPECT_EQ(asked.nameForFilter("", 1), "");
}

// A name that takes its filter's extension after the chooser closed (the chooser asked about
// the name as typed) is asked about before an existing file of that name is replaced.
TEST_F(ConverterCommands, NameCompletedByTheFilterReplacesNothingUnasked) {
    Load(WriteTestMesh(folder, "in.mem", 30, 20));
    const std::string existing = folder.File("k.glb");
    {
        std::ofstream out(existing, std::ios::binary);
        out << "keep";
    }
    const struct {
        int answer;
        const char* start;  // what k.glb then holds
    } cases[] = {
        {wxID_NO, "keep"},
        {wxID_OK, "keep"},  // a box closed some other way replaces nothing either
        {wxID_YES, "glTF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        MessageCatcher catcher;
        catcher.answer = c.answer;
        chooser.Answer(folder.File("k"), 1);
        Click(dialog, IDC_OUTPUT);
        ASSERT_EQ(catcher.messages.size(), 1u);
        EXPECT_EQ(catcher.messages[0].text, "「k.glb」はすでにあります。置き換えますか?");
        EXPECT_EQ(ReadWholeFile(existing).rfind(c.start, 0), 0u);
    }
    // A new name, or one the chooser returned whole, is not asked about again.
    MessageCatcher catcher;
    chooser.Answer(folder.File("fresh"), 1);
    Click(dialog, IDC_OUTPUT);
    chooser.Answer(existing, 1);
    Click(dialog, IDC_OUTPUT);
    EXPECT_TRUE(catcher.messages.empty());
    EXPECT_EQ(ReadWholeFile(folder.File("fresh.glb")).rfind("glTF", 0), 0u);
}

// The glb embeds the texture from where it was chosen, not from beside the model; an image
// that cannot be read then fails the save with its message.
TEST_F(ConverterCommands, GlbEmbedsTheChosenTextureOrFailsWithItsReason) {
    std::filesystem::create_directory(folder.File("images"));
    const std::string image = folder.File("images/relief.png");
    {
        static const unsigned char kPng[] = {
            0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
            0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x78,
            0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xC9, 0xFE, 0x92,
            0xEF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
        std::ofstream(image, std::ios::binary)
            .write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    }
    Load(WriteTestMesh(folder, "ab.mem", 30, 20));
    chooser.Answer(image);
    Click(dialog, IDC_TEXTURE_SET);
    EXPECT_EQ(Text(dialog, IDC_TEXTURE_NAME), "relief.png");
    {
        MessageCatcher catcher;
        chooser.Answer(folder.File("model.glb"), 1);
        Click(dialog, IDC_OUTPUT);
        EXPECT_TRUE(catcher.messages.empty());
    }
    const std::string glb = ReadWholeFile(folder.File("model.glb"));
    EXPECT_NE(glb.find("\"mimeType\":\"image/png\""), std::string::npos);
    EXPECT_NE(glb.find("\x89PNG"), std::string::npos);
    std::filesystem::remove(folder.File("model.glb"));

    const struct {
        const char* content;  // nullptr: the image is gone
        const char* message;
    } cases[] = {
        {nullptr, kMissingImage},
        {"GIF89a and nothing more", "テクスチャ画像 relief.png を読み込めません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::filesystem::remove(image);
        if (c.content) std::ofstream(image) << c.content;
        MessageCatcher catcher;
        chooser.Answer(folder.File("model.glb"), 1);
        Click(dialog, IDC_OUTPUT);
        ASSERT_EQ(catcher.messages.size(), 1u);
        EXPECT_EQ(catcher.messages[0].text.rfind(c.message, 0), 0u) << catcher.messages[0].text;
        EXPECT_EQ(catcher.messages[0].text.find("image"), std::string::npos)
            << catcher.messages[0].text;
        EXPECT_FALSE(std::filesystem::exists(folder.File("model.glb")));
        // VRML only names the image: it is written.
        chooser.Answer(folder.File("model.wrl"), 0);
        Click(dialog, IDC_OUTPUT);
        EXPECT_EQ(catcher.messages.size(), 1u);
        EXPECT_TRUE(std::filesystem::exists(folder.File("model.wrl")));
    }
}

TEST_F(ConverterCommands, SaveChooserOpensOnTheFormatSavedLast) {
    Load(WriteTestMesh(folder, "ab.mem", 30, 20));
    // name typed, filter selected -> the file written, in its format; then the chooser's next
    // proposal
    struct Step {
        const char* typed;
        int filter;
        const char* written;
        const char* start;
        int nextFilter;
        const char* nextName;
    };
    const Step steps[] = {
        {"a.glb", 0, "a.glb", "glTF", 1, "ab.glb"},  // the extension decides, not the filter
        {"b", 1, "b.glb", "glTF", 1, "ab.glb"},
        {"c.STL", 1, "c.STL", "tarnquil ", 2, "ab.stl"},
        {"d.wrl", 2, "d.wrl", "#VRML V1.0 ascii\n", 0, "ab.wrl"},
        {"e.txt", kEveryFileFilter, "e.txt", "#VRML V1.0 ascii\n", 0, "ab.wrl"},
        {"g", 3, "g.tif", "II*", 3, "ab.tif"},
        {"f.txt", 2, "f.txt.stl", "tarnquil ", 2, "ab.stl"},
    };
    chooser.Answer(std::nullopt);  // a chooser cancelled proposes what it proposed
    Click(dialog, IDC_OUTPUT);
    ASSERT_FALSE(chooser.requests.empty());
    EXPECT_EQ(chooser.requests.back().initialFilter, 0);
    EXPECT_EQ(chooser.requests.back().initialName, "ab.wrl");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        chooser.Answer(folder.File(step.typed), step.filter);
        Click(dialog, IDC_OUTPUT);
        const std::string written = ReadWholeFile(folder.File(step.written));
        EXPECT_EQ(written.rfind(step.start, 0), 0u) << written.substr(0, 16);
        chooser.Answer(std::nullopt);
        Click(dialog, IDC_OUTPUT);
        EXPECT_EQ(chooser.requests.back().initialFilter, step.nextFilter);
        EXPECT_EQ(chooser.requests.back().initialName, step.nextName);
    }
}

#ifdef __WXGTK__
// The texts of every label in the GTK widget tree under widget (buttons' too).
void CollectLabels(void* widget, std::vector<std::string>& texts) {
    using ForAll = void (*)(void*, void (*)(void*, void*), void*);
    using IsA = int (*)(void*, unsigned long);
    using TypeGetter = unsigned long (*)();
    using LabelText = const char* (*)(void*);
    static const auto forAll =
        reinterpret_cast<ForAll>(dlsym(RTLD_DEFAULT, "gtk_container_forall"));
    static const auto isA =
        reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto containerType =
        reinterpret_cast<TypeGetter>(dlsym(RTLD_DEFAULT, "gtk_container_get_type"));
    static const auto labelType =
        reinterpret_cast<TypeGetter>(dlsym(RTLD_DEFAULT, "gtk_label_get_type"));
    static const auto labelText =
        reinterpret_cast<LabelText>(dlsym(RTLD_DEFAULT, "gtk_label_get_text"));
    if (!forAll || !isA || !containerType || !labelType || !labelText) return;
    if (isA(widget, labelType())) {
        if (const char* text = labelText(widget)) texts.emplace_back(text);
    }
    if (isA(widget, containerType())) {
        struct Visit {
            static void Each(void* child, void* data) {
                CollectLabels(child, *static_cast<std::vector<std::string>*>(data));
            }
        };
        forAll(widget, &Visit::Each, &texts);
    }
}

// Whether any of texts holds word.
bool AnyHolds(const std::vector<std::string>& texts, const std::string& word) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
        return text.find(word) != std::string::npos;
    });
}

// Under a Japanese locale GTK's own texts are Japanese: the save chooser's labels and its
// question before a file is replaced; the numbers' locale stays as it was.
TEST_F(ConverterCommands, RealSaveChooserSpeaksJapaneseUnderAJapaneseLocale) {
    Load(WriteTestMesh(folder, "ab.mem", 30, 20));
    std::ofstream(folder.File("ab.wrl")) << "an older model\n";
    const std::string messagesBefore = std::setlocale(LC_MESSAGES, nullptr);
    const std::string numbersBefore = std::setlocale(LC_NUMERIC, nullptr);
    const std::optional<std::string> all =
        wxGetenv("LC_ALL") ? std::optional<std::string>(wxGetenv("LC_ALL")) : std::nullopt;
    wxUnsetEnv("LC_ALL");
    wxSetEnv("LC_MESSAGES", "ja_JP.UTF-8");
    EXPECT_EQ(UseUserLocaleForMessages().rfind("ja_JP", 0), 0u) << "no Japanese locale here";
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), numbersBefore);

    dialog->SetFileChooser(nullptr);
    struct ChooserSeen : public wxModalDialogHook {
        ChooserSeen() { Register(); }
        ~ChooserSeen() override { Unregister(); }
        int Enter(wxDialog* dialog) override {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog)) shown = chooser;
            return wxID_NONE;
        }
        void Exit(wxDialog*) override { shown = nullptr; }
        wxFileDialog* shown = nullptr;
    } seen;
    using Toplevels = void* (*)();
    using TypeName = const char* (*)(void*);
    const auto toplevels =
        reinterpret_cast<Toplevels>(dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"));
    const auto typeName =
        reinterpret_cast<TypeName>(dlsym(RTLD_DEFAULT, "g_type_name_from_instance"));
    ASSERT_TRUE(toplevels && typeName);
    // The GList's links: data, then next.
    const auto question = [&]() -> void* {
        for (void** link = static_cast<void**>(toplevels()); link;
             link = static_cast<void**>(link[1])) {
            const char* name = typeName(link[0]);
            if (name && std::string(name) == "GtkMessageDialog") return link[0];
        }
        return nullptr;
    };
    using Respond = void (*)(void*, int);
    const auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    ASSERT_NE(respond, nullptr);
    std::vector<std::string> chooserTexts, questionTexts;
    std::vector<std::unique_ptr<Later>> waits;
    // Each step returns to the loop: GTK asks its question in a loop of its own, in which the
    // next step then runs.
    std::function<void()> answer = [&] {
        void* asked = question();
        if (!asked) {
            if (waits.size() < 60) waits.push_back(std::make_unique<Later>(100, answer));
            return;
        }
        CollectLabels(asked, questionTexts);
        respond(asked, -6);  // GTK_RESPONSE_CANCEL: not replaced
        waits.push_back(std::make_unique<Later>(300, [&] {
            if (wxFileDialog* still = seen.shown) still->EndModal(wxID_CANCEL);
        }));
    };
    std::function<void()> act = [&] {
        wxFileDialog* saver = seen.shown;
        if (!saver || !saver->GetHandle()) {
            waits.push_back(std::make_unique<Later>(100, act));
            return;
        }
        CollectLabels(saver->GetHandle(), chooserTexts);
        // The proposed ab.wrl exists: Return asks before replacing it.
        ActivateTitled("VRML(1.0)ファイル保存");
        PressKeys({"Return"});
        waits.push_back(std::make_unique<Later>(300, answer));
    };
    waits.push_back(std::make_unique<Later>(500, act));
    Later safety(20000, [&] {
        if (void* asked = question()) respond(asked, -6);
        if (wxFileDialog* saver = seen.shown) saver->EndModal(wxID_CANCEL);
    });
    Click(dialog, IDC_OUTPUT);

    std::setlocale(LC_MESSAGES, messagesBefore.c_str());
    wxUnsetEnv("LC_MESSAGES");
    if (all) wxSetEnv("LC_ALL", *all);
    ASSERT_FALSE(chooserTexts.empty()) << "no chooser was read";
    // GTK's "Name:" label, and no English of it.
    EXPECT_TRUE(AnyHolds(chooserTexts, "名前")) << chooserTexts.size() << " labels";
    EXPECT_FALSE(AnyHolds(chooserTexts, "Name")) << "GTK's texts are English";
    ASSERT_FALSE(questionTexts.empty()) << "no question before replacing ab.wrl";
    EXPECT_TRUE(AnyHolds(questionTexts, "置き換え")) << questionTexts[0];
    EXPECT_FALSE(AnyHolds(questionTexts, "replace")) << questionTexts[0];
    EXPECT_EQ(ReadWholeFile(folder.File("ab.wrl")), "an older model\n");
}

// GTK's own save chooser: a name typed with a known extension selects its format's filter as
// the user types it, is saved in that format, and the next chooser opens on that format.
TEST_F(ConverterCommands, RealSaveChooserTakesATypedExtension) {
    Load(WriteTestMesh(folder, "ab.mem", 30, 20));
    dialog->SetFileChooser(nullptr);
    struct ChooserSeen : public wxModalDialogHook {
        ChooserSeen() { Register(); }
        ~ChooserSeen() override { Unregister(); }
        int Enter(wxDialog* dialog) override {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog)) shown = chooser;
            return wxID_NONE;
        }
        void Exit(wxDialog*) override { shown = nullptr; }
        wxFileDialog* shown = nullptr;
    } seen;
    const auto currentName = reinterpret_cast<char* (*)(void*)>(
        dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_current_name"));
    ASSERT_NE(currentName, nullptr);
    int filterOpened = -1, filterTyped = -1;
    std::string proposed;
    std::vector<std::unique_ptr<Later>> waits;
    // typed: the keys to type, or empty to cancel once the chooser's state is read.
    const auto run = [&](const std::string& typed) {
        filterOpened = filterTyped = -1;
        std::function<void()> act = [&] {
            wxFileDialog* saver = seen.shown;
            if (!saver || !currentName(saver->GetHandle())) {
                waits.push_back(std::make_unique<Later>(100, act));
                return;
            }
            filterOpened = saver->GetFilterIndex();
            char* name = currentName(saver->GetHandle());
            proposed = name ? name : "";
            ActivateTitled("VRML(1.0)ファイル保存");
            if (typed.empty()) {
                PressKeys({"Escape"});
                return;
            }
            PressKeys({"ctrl+a"});
            TypeText(typed);
            Pump(5);
            filterTyped = saver->GetFilterIndex();
            PressKeys({"Return"});
        };
        waits.push_back(std::make_unique<Later>(300, act));
        Later safety(20000, [&] {
            if (wxFileDialog* saver = seen.shown) saver->EndModal(wxID_CANCEL);
        });
        Click(dialog, IDC_OUTPUT);
    };
    run("typed.glb");
    EXPECT_EQ(filterOpened, 0);
    EXPECT_EQ(proposed, "ab.wrl");
    EXPECT_EQ(filterTyped, 1) << "the filter did not follow the typed extension";
    const std::string written = ReadWholeFile(folder.File("typed.glb"));
    EXPECT_EQ(written.rfind("glTF", 0), 0u) << written.substr(0, 16);
    EXPECT_FALSE(std::filesystem::exists(folder.File("typed.wrl")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("typed.glb.wrl")));
    run("");
    EXPECT_EQ(filterOpened, 1) << "the chooser did not open on the format saved last";
    EXPECT_EQ(proposed, "ab.glb");
}
#endif

#ifdef __WXGTK__
// GTK's own save chooser, as the program opens it: it opens in the input's folder with the
// input's name and the first filter's extension, selecting glTF's filter turns the name's
// extension into .glb as the user watches, and a name typed without an extension is saved
// with the filter's, in its format.
TEST_F(ConverterCommands, RealSaveChooserFollowsItsFilter) {
    std::filesystem::create_directory(folder.File("maps"));
    Load(WriteTestMesh(folder, "maps/ab.mem", 30, 20));
    dialog->SetFileChooser(nullptr);
    const auto entry = [](const char* name) { return dlsym(RTLD_DEFAULT, name); };
    const auto currentFolder =
        reinterpret_cast<char* (*)(void*)>(entry("gtk_file_chooser_get_current_folder"));
    const auto currentName =
        reinterpret_cast<char* (*)(void*)>(entry("gtk_file_chooser_get_current_name"));
    const auto listFilters =
        reinterpret_cast<void* (*)(void*)>(entry("gtk_file_chooser_list_filters"));
    const auto nth = reinterpret_cast<void* (*)(void*, unsigned)>(entry("g_slist_nth_data"));
    const auto setFilter =
        reinterpret_cast<void (*)(void*, void*)>(entry("gtk_file_chooser_set_filter"));
    ASSERT_TRUE(currentFolder && currentName && listFilters && nth && setFilter);
    // The toolkit's file dialog is no top-level window of its list; its modal run shows it.
    struct ChooserSeen : public wxModalDialogHook {
        ChooserSeen() { Register(); }
        ~ChooserSeen() override { Unregister(); }
        int Enter(wxDialog* dialog) override {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog)) shown = chooser;
            return wxID_NONE;
        }
        void Exit(wxDialog*) override { shown = nullptr; }
        wxFileDialog* shown = nullptr;
    } seen;
    const auto chooserShown = [&seen] { return seen.shown; };
    std::string openedIn, proposed, renamed;
    bool reached = false;
    // The chooser runs its own modal loop; the steps run from there once it is up.
    std::vector<std::unique_ptr<Later>> waits;
    std::function<void()> act = [&] {
        wxFileDialog* saver = chooserShown();
        if (!saver || !currentName(saver->GetHandle())) {
            waits.push_back(std::make_unique<Later>(100, act));
            return;
        }
        reached = true;
        void* handle = saver->GetHandle();
        const auto text = [](const char* value) { return std::string(value ? value : "(none)"); };
        WaitFor([&] { return currentFolder(handle) != nullptr; });
        openedIn = text(currentFolder(handle));
        proposed = text(currentName(handle));
        // What choosing "glTFバイナリ(*.GLB)" in the chooser's list does.
        setFilter(handle, nth(listFilters(handle), 1));
        Pump(5);
        renamed = text(currentName(handle));
        ActivateTitled("VRML(1.0)ファイル保存");
        PressKeys({"ctrl+a"});
        TypeText("typed");
        PressKeys({"Return"});
    };
    waits.push_back(std::make_unique<Later>(300, act));
    Later safety(20000, [&] {
        if (wxFileDialog* saver = chooserShown()) saver->EndModal(wxID_CANCEL);
    });
    Click(dialog, IDC_OUTPUT);
    ASSERT_TRUE(reached) << "no chooser opened";
    EXPECT_EQ(openedIn, folder.File("maps"));
    EXPECT_EQ(proposed, "ab.wrl");
    EXPECT_EQ(renamed, "ab.glb");
    const std::string written = ReadWholeFile(folder.File("maps/typed.glb"));
    EXPECT_EQ(written.rfind("glTF", 0), 0u) << written.substr(0, 16);
    EXPECT_FALSE(std::filesystem::exists(folder.File("maps/typed")));
}
#endif

TEST_F(ConverterCommands, GridIsReleasedOnceWhenTheDialogGoes) {
    SetGridBlockSource(&kCountingSource);
    Load(WriteTestMesh(folder, "ab.mem", 20, 20));
    Load(WriteTestMesh(folder, "cd.mem", 20, 20));
    blocksGiven = 0;  // the reload gave back the first block
    delete dialog;
    dialog = nullptr;
    EXPECT_EQ(blocksGiven, 1);
}

// Runs a dialog modally and ends it with end, from inside its modal loop.
void RunModalAndEnd(ConverterDialog& modal, const std::function<void()>& end) {
    Later ending(300, end);
    Later safety(10000, [&modal] {
        ADD_FAILURE() << "the dialog did not end";
        modal.EndModal(wxID_ABORT);
    });
    modal.ShowModal();
}

TEST(ConverterDialogEnd, EveryWayEndsTheRunAndReleasesTheGridOnce) {
    const struct {
        const char* way;
        std::function<void(ConverterDialog&)> end;
    } ways[] = {
        {"終了", [](ConverterDialog& d) { Click(&d, IDC_EXIT); }},
        {"Escape", [](ConverterDialog& d) { SendHookKey(&d, WXK_ESCAPE); }},
        {"close box", [](ConverterDialog& d) { d.Close(); }},
    };
    TempFolder folder;
    const std::string mesh = WriteTestMesh(folder, "ab.mem", 20, 20);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        SetGridBlockSource(&kCountingSource);
        {
            ConverterDialog modal;
            ScriptedChooser chooser;
            modal.SetFileChooser(&chooser);
            chooser.Answer(mesh);
            Click(&modal, IDC_INPUT);
            ASSERT_TRUE(modal.Grid().usable);
            blocksGiven = 0;
            RunModalAndEnd(modal, [&] { way.end(modal); });
            EXPECT_FALSE(modal.IsShown());
        }
        EXPECT_EQ(blocksGiven, 1);
        SetGridBlockSource(nullptr);
    }
}

#ifdef __WXGTK__
// Whether GTK would record chosen files in its recently-used list.
bool RecentFilesEnabled() {
    using GetDefaultSettings = void* (*)();
    using GetProperty = void (*)(void* object, const char* firstName, ...);
    const auto getDefault =
        reinterpret_cast<GetDefaultSettings>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    const auto getProperty = reinterpret_cast<GetProperty>(dlsym(RTLD_DEFAULT, "g_object_get"));
    int enabled = -1;
    if (getDefault && getProperty)
        getProperty(getDefault(), "gtk-recent-files-enabled", &enabled, nullptr);
    return enabled != 0;
}
#endif

// Every file below root, relative to it.
std::set<std::string> FilesBelow(const std::filesystem::path& root) {
    std::set<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        files.insert(std::filesystem::relative(it->path(), root).string());
    return files;
}

TEST(ConverterAppRun, InitInstanceRunsTheDialogAndLeavesNoFile) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::set<std::string> before = FilesBelow(home);
#ifdef __WXGTK__
    ASSERT_TRUE(RecentFilesEnabled());  // the toolkit's default, which the program turns off
#endif

    // A second application object, not installed: only its InitInstance runs here. Its
    // destruction forgets the installed application, which is put back afterwards.
    wxAppConsole* const installed = wxApp::GetInstance();
    auto app = std::make_unique<ConverterApp>();
    bool sawDialog = false;
    Later end(500, [&] {
        auto* dialog = dynamic_cast<ConverterDialog*>(wxTheApp->GetTopWindow());
        if (!dialog) {
            for (wxWindow* window : wxTopLevelWindows)
                if ((dialog = dynamic_cast<ConverterDialog*>(window))) break;
        }
        sawDialog = dialog && dialog->IsModal();
        if (dialog) Click(dialog, IDC_EXIT);
    });
    Later safety(10000, [] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
                dialog->EndModal(wxID_ABORT);
    });
    EXPECT_FALSE(app->InitInstance());
    app.reset();
    wxApp::SetInstance(installed);
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(wxIsBusy());
#ifdef __WXGTK__
    EXPECT_FALSE(RecentFilesEnabled());
#endif
    Pump();

    EXPECT_EQ(FilesBelow(home), before);
}

// "tarnquil FILE..." (what a desktop runs for files opened with the program) loads the files as
// if they had been chosen together in the input chooser: DEM tiles are joined, and a relative
// name is taken from the working folder, the label naming the first.
TEST(ConverterAppRun, FilesOnTheCommandLineAreLoadedAsIfChosenTogether) {
    TempFolder folder;
    auto tile = [](const std::string& meshCode) {
        DemXmlParts parts;
        parts.meshCode = meshCode;
        parts.cols = 100;
        parts.rows = 60;
        parts.tuples = LandTuples(100 * 60, 10, 0.25);
        return DemXml(parts);
    };
    WriteBytes(folder.File("north.xml"), tile("52387410"));
    WriteBytes(folder.File("south.xml"), tile("52387400"));
    const wxString workingFolder = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(folder.Path())));

    wxAppConsole* const installed = wxApp::GetInstance();
    auto app = std::make_unique<ConverterApp>();
    char program[] = "tarnquil";
    char north[] = "north.xml";
    std::string southPath = folder.File("south.xml");
    char* arguments[] = {program, north, southPath.data(), nullptr};
    app->argc = 3;
    app->argv.Init(3, arguments);
    std::string label, cols, rows;
    int gridCols = 0, gridRows = 0;
    Later check(300, [&] {
        ConverterDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if ((dialog = dynamic_cast<ConverterDialog*>(window))) break;
        if (!dialog) return;
        WaitFor([&] { return !Text(dialog, IDC_INPUT_NAME).empty(); });
        label = Text(dialog, IDC_INPUT_NAME);
        cols = Text(dialog, IDC_OUT_COLS);
        rows = Text(dialog, IDC_OUT_ROWS);
        gridCols = dialog->Grid().cols;
        gridRows = dialog->Grid().rows;
        Click(dialog, IDC_EXIT);
    });
    Later safety(10000, [] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
                dialog->EndModal(wxID_ABORT);
    });
    EXPECT_FALSE(app->InitInstance());
    app.reset();
    wxApp::SetInstance(installed);
    wxSetWorkingDirectory(workingFolder);
    Pump();

    EXPECT_TRUE(ShowsName(label, "north.xml", " 他 1 件 100X120")) << label;
    EXPECT_EQ(cols, " 80");
    EXPECT_EQ(rows, " 80");
    EXPECT_EQ(gridCols, 100);
    EXPECT_EQ(gridRows, 120);
}

}  // namespace
