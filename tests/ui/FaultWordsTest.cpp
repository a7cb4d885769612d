// The dialog's words for a failure are Japanese through and through: every kind of fault has
// words of its own, the converter's English never shows, nor anything of its command line,
// and the details a fault carries (a line, the tiles, a file's name) are worded in Japanese.

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Conversion.h"
#include "FaultWords.h"
#include "GridArea.h"
#include "GridLayout.h"
#include "GsiTestFiles.h"
#include "TerrainGrid.h"
#include "TestFiles.h"
#include "TextureImage.h"
#include "TiffTestFiles.h"
#include "UiTestSupport.h"

namespace {

// text with every one of names taken out.
std::string WithoutNames(std::string text, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        for (std::size_t at = text.find(name); !name.empty() && at != std::string::npos;
             at = text.find(name, at))
            text.erase(at, name.size());
    }
    return text;
}

// The first run of Latin letters in text, or empty.
std::string LatinIn(const std::string& text) {
    const auto latin = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    std::size_t at = 0;
    while (at < text.size() && !latin(text[at])) ++at;
    std::size_t end = at;
    while (end < text.size() && (latin(text[end]) || text[end] == ' ' || text[end] == '-')) ++end;
    return text.substr(at, end - at);
}

// Words that read as a sentence: no place holder left, no empty parentheses, no blank doubled
// or left where a name was taken out.
void ExpectWellFormed(const std::string& words) {
    EXPECT_FALSE(words.empty());
    for (const char* wrong : {"{", "}", "（）", "  ", "ファイル ファイル", " を", " は", " の",
                              " に", " が", "（ ", " ）"}) {
        // A blank before a particle stands only after a name of Latin letters or digits.
        const std::size_t at = words.find(wrong);
        if (at == std::string::npos) continue;
        const bool afterName =
            wrong[0] == ' ' && at > 0 && static_cast<unsigned char>(words[at - 1]) < 0x80;
        EXPECT_TRUE(afterName) << "\"" << wrong << "\" in " << words;
    }
}

constexpr FaultKind kLastKind = FaultKind::Cancelled;

// Every kind, whatever English the converter says and whatever file it names, has Japanese
// words, with the file's name and nothing else in Latin letters; a fault that names no file
// says "ファイル" where the name would stand.
TEST(FaultWords, EveryKindIsWordedInJapanese) {
    const std::string name = "FG-GML-5238-74-DEM5A.zip";
    const char* const texts[] = {
        "",
        "something failed: see --help or choose a part with --area",
        "cannot open: Input/output error",
        "line 12: a reason the dialog has no words for",
    };
    for (int k = static_cast<int>(FaultKind::None) + 1; k <= static_cast<int>(kLastKind); ++k) {
        for (const char* text : texts) {
            for (const std::string& path : {std::string(), "/data/地図/" + name}) {
                Fault fault = MakeFault(static_cast<FaultKind>(k), text, path);
                SCOPED_TRACE("kind " + std::to_string(k) + ", \"" + text + "\", " + path);
                const std::string words = FaultInJapanese(fault);
                ExpectWellFormed(words);
                EXPECT_EQ(LatinIn(WithoutNames(words, {name})), "") << words;
                EXPECT_EQ(words.find("--"), std::string::npos) << words;
                EXPECT_EQ(words.find("/data"), std::string::npos) << "the folder: " << words;
                // The system's reason in Japanese too, when the system gave one.
                fault.system = std::make_error_code(std::errc::io_error);
                EXPECT_EQ(LatinIn(WithoutNames(FaultInJapanese(fault), {name})), "");
                fault.system = std::error_code(1234567, std::generic_category());
                EXPECT_EQ(LatinIn(WithoutNames(FaultInJapanese(fault), {name})), "");
            }
        }
    }
}

// A fault of a kind the table has no words for yet (a kind added later) still reads in
// Japanese, and words a front made in Japanese already (the preview's area field) stay as
// they are.
TEST(FaultWords, UnknownKindsAndJapaneseTextsStayJapanese) {
    const Fault later = MakeFault(static_cast<FaultKind>(static_cast<int>(kLastKind) + 1),
                                  "a reason of a kind added later", "/data/a.mem");
    EXPECT_EQ(FaultInJapanese(later), "a.mem を処理できませんでした");
    const Fault area = MakeFault(FaultKind::BadArea, "範囲がデータの外です（データは 35,139）");
    EXPECT_EQ(FaultInJapanese(area), area.text);
    // A name that looks like a piece of the words is a name.
    Fault braces = MakeFault(FaultKind::CannotOpen, "cannot open: gone", "/data/{why}{1}.mem");
    braces.system = std::make_error_code(std::errc::no_such_file_or_directory);
    EXPECT_EQ(FaultInJapanese(braces), "{why}{1}.mem を開けません（ファイルがありません）");
}

// Failures as the core really reports them, each worded with what it is about: the exact
// words where they are few, the telling part where the details vary.
class RealFaults : public testing::Test {
  protected:
    // Writes bytes to a file of the folder and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A DEM document of mesh meshCode, cols x rows points, with tuples as its list.
    static std::string Dem(const std::string& meshCode, int cols, int rows,
                           const std::string& tuples) {
        DemXmlParts parts;
        parts.meshCode = meshCode;
        parts.cols = cols;
        parts.rows = rows;
        parts.tuples = tuples;
        return DemXml(parts);
    }
    Fault LoadFails(const std::vector<std::string>& paths) {
        const Result<TerrainGrid> grid = LoadTerrain(paths);
        EXPECT_FALSE(grid);
        return grid ? Fault{} : grid.Failure();
    }

    TempFolder folder;
};

TEST_F(RealFaults, AreWordedWithWhatTheyAreAbout) {
    const std::string good = WriteTestMesh(folder, "good.mem", 20, 15);
    std::string truncated = ReadWholeFile(good);
    truncated.resize(truncated.size() / 2);
    std::string doctype = Dem("52387400", 4, 3, LandTuples(12, 10, 1));
    doctype.insert(doctype.find("?>") + 2, "\r\n<!DOCTYPE Dataset>");
    std::string mismatched = Dem("52387400", 4, 3, LandTuples(12, 10, 1));
    const std::size_t listEnd = mismatched.find("</gml:tupleList>");
    ASSERT_NE(listEnd, std::string::npos);
    mismatched.replace(listEnd, 16, "</gml:tupleLis>");
    const auto mismatchedLine =
        1 + std::count(mismatched.begin(), mismatched.begin() + listEnd, '\n');
    std::string beyond = Dem("52387400", 4, 3, "地表面,1.0\r\n地表面,200000.0\r\n");
    std::vector<std::pair<std::string, std::string>> farApart;
    for (const char* meshCode : {"52387400", "53397400"})
        farApart.push_back({std::string(meshCode) + ".xml",
                            Dem(meshCode, 225, 150, LandTuples(225 * 150, 100, 0.01))});
    TiffFixture projected = PlacedRaster(4, 3, 139, 36, 0.01);
    projected.keys = TiffFixture::ProjectedKeys(6677);
    projected.values.assign(12, 5.0);
    TiffFixture fine = PlacedRaster(4, 3, 139, 36, 0.01);
    fine.values.assign(12, 5.0);
    TiffFixture coarse = PlacedRaster(4, 3, 139.04, 36, 0.02);
    coarse.values.assign(12, 5.0);
    TerrainGrid grid = MakeGrid(4, 3);
    SetGridSpacing(grid, 35.25 * 3600, 138.5 * 3600, 35.5 * 3600, 138.75 * 3600);

    const struct {
        const char* what;
        std::function<Fault()> fails;
        std::string says;  // the words, or a part of them when partly is set
        bool partly;
        std::vector<std::string> names;  // the names of files the words may hold
    } cases[] = {
        {"a missing file",
         [&] { return LoadFails({folder.File("無い.mem")}); },
         "無い.mem を開けません（ファイルがありません）",
         false,
         {"無い.mem"}},
        {"a mesh file cut short",
         [&] { return LoadFails({Write("cut.mem", truncated)}); },
         "cut.mem は最後の行より前で終わっています",
         false,
         {"cut.mem"}},
        {"a file of neither kind",
         [&] { return LoadFails({Write("junk.mem", "not an elevation file\n")}); },
         "junk.mem は数値地図のメッシュファイルでも基盤地図情報の数値標高モデルでもありません",
         false,
         {"junk.mem"}},
        {"a height that is no number",
         [&] {
             return LoadFails(
                 {Write("a.xml", Dem("52387400", 4, 3, "地表面,1.0\r\n地表面,abc\r\n"))});
         },
         "a.xml には標高として読めない値があります（",
         true,
         {"a.xml"}},
        {"a height far beyond the earth",
         [&] { return LoadFails({Write("b.xml", beyond)}); },
         "b.xml には海面から 100 キロメートルより離れた標高があります（",
         true,
         {"b.xml"}},
        {"a document type declaration",
         [&] { return LoadFails({Write("c.xml", doctype)}); },
         "c.xml には基盤地図情報の文書にはない文書型宣言があります（2 行目）",
         false,
         {"c.xml"}},
        {"XML whose tags do not match",
         [&] { return LoadFails({Write("d.xml", mismatched)}); },
         "d.xml は文書の書き方が正しくありません（" + std::to_string(mismatchedLine) + " 行目）",
         false,
         {"d.xml"}},
        {"a broken zip",
         [&] { return LoadFails({Write("e.zip", std::string("PK\x03\x04", 4) + "broken")}); },
         "e.zip は壊れているか、読み込めない圧縮ファイルです",
         false,
         {"e.zip"}},
        {"tiles far apart",
         [&] { return LoadFails({Write("far.zip", ZipBytes(farApart))}); },
         "タイルが離れすぎていて、一つの地形に結合できません（「52387400.xml」のメッシュ "
         "52387400 と「53397400.xml」のメッシュ 53397400）。離れたタイルは別々に開いてください",
         false,
         {"52387400.xml", "53397400.xml"}},
        {"tiles of two resolutions",
         [&] {
             return LoadFails({Write("f.xml", Dem("52387400", 4, 3, LandTuples(12, 10, 1))),
                               Write("g.xml", Dem("52387401", 3, 3, LandTuples(9, 10, 1)))});
         },
         "解像度が整数倍の関係にないタイルは結合できません（メッシュ 52387400 の 4 × 3 点 と "
         "メッシュ 52387401 の 3 × 3 点）",
         false,
         {}},
        {"a projected raster",
         [&] { return LoadFails({Write("p.tif", TiffBytesOf(projected))}); },
         "p.tif は投影座標系のラスターです。緯度経度のラスターを開いてください",
         false,
         {"p.tif"}},
        {"rasters of two pixel sizes",
         [&] {
             return LoadFails(
                 {Write("fine.tif", TiffBytesOf(fine)), Write("coarse.tif", TiffBytesOf(coarse))});
         },
         "画素の大きさが違うラスターは結合できません（fine.tif と coarse.tif）",
         false,
         {"fine.tif", "coarse.tif"}},
        {"a texture that is no image",
         [&] {
             const Result<EmbeddedImage> image = ReadTextureImage(Write("h.png", "no image"));
             EXPECT_FALSE(image);
             return image ? Fault{} : image.Failure();
         },
         "テクスチャ画像 h.png を読み込めません（読み込める形式の画像ではありません）",
         false,
         {"h.png"}},
        {"a colour ramp line without colours",
         [&] {
             const Result<ColourRamp> ramp = LoadColourRamp(Write("ramp.txt", "0 1 2 3\n10\n"));
             EXPECT_FALSE(ramp);
             return ramp ? Fault{} : ramp.Failure();
         },
         "段彩ファイル ramp.txt の 2 行目が読めません",
         false,
         {"ramp.txt"}},
        {"an area beside the grid",
         [&] {
             const Result<GridArea> area = AreaOfDegrees(grid, 40, 140, 41, 141);
             EXPECT_FALSE(area);
             return area ? Fault{} : area.Failure();
         },
         "範囲が地形の外です（地形は北緯 35.25〜35.5 度、東経 138.5〜138.75 度）",
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Fault fault = c.fails();
        ASSERT_TRUE(fault.Failed());
        const std::string words = FaultInJapanese(fault);
        if (c.partly)
            EXPECT_NE(words.find(c.says), std::string::npos) << words;
        else
            EXPECT_EQ(words, c.says);
        ExpectWellFormed(words);
        EXPECT_EQ(LatinIn(WithoutNames(words, c.names)), "") << words;
        EXPECT_EQ(words.find("area"), std::string::npos) << words;
    }
}

// An output over a file the model is made from says which file it is, by its name without
// the folder: an input, the texture, the colour ramp; a model without extent, a solid without
// land and tiles that cannot be cut say so in Japanese.
TEST(FaultWords, AnOutputOverASourceOrWithoutASolidSaysWhy) {
    const struct {
        std::vector<std::string> details;
        const char* words;
    } cases[] = {
        {{"/maps/写真.png"}, "写真.png は入力ファイルです。入力ファイルには保存できません"},
        {{"/maps/写真.png", "texture"},
         "写真.png はテクスチャ画像です。テクスチャ画像には保存できません"},
        {{"/maps/写真.png", "colour ramp"},
         "写真.png は段彩ファイルです。段彩ファイルには保存できません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        const Fault fault =
            MakeFault(FaultKind::SameAsInput, "cannot write: ...", "/maps/写真.png", c.details);
        EXPECT_EQ(FaultInJapanese(fault), c.words);
    }
    // A solid and a glb without extent alike.
    EXPECT_EQ(FaultInJapanese(MakeFault(FaultKind::NoExtent, "cannot write: ...")),
              "東西または南北の広がりがないため、モデルを作れません");
    EXPECT_EQ(FaultInJapanese(MakeFault(FaultKind::NoLand, "cannot make a solid: ...")),
              "海とデータのない点を除くと何も残らないため、立体を作れません");
    EXPECT_EQ(FaultInJapanese(MakeFault(
                  FaultKind::BadTiles, "cannot make the tiles: the tile gap is as wide as a tile")),
              "タイルのすき間がタイルの幅より狭くないため、タイルに分けられません");
    EXPECT_EQ(
        FaultInJapanese(MakeFault(FaultKind::BadTiles, "cannot make 9 x 9 tiles of 4 x 4 cells")),
        "範囲の点が足りないため、その数のタイルに分けられません");
}

}  // namespace
