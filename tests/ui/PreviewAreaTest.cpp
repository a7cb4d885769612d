// The area chosen in the preview is what "出力" writes: an area dragged on the top view with the
// real pointer (or typed by its corners) gives, in every format, the same bytes as
// tarnquil-convert --area with the corners the preview shows, and the figures the preview
// shows are those of the converter's --info and of the files written. The input is a DEM zip
// of two tiles side by side, so that the area crosses the border where they are joined.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "ConvertCommand.h"
#include "ConverterDialog.h"
#include "ConverterProgram.h"
#include "FigureText.h"
#include "FileChooser.h"
#include "GsiTestFiles.h"
#include "ModelCanvas.h"
#include "PreviewWindow.h"
#include "Resource.h"
#include "TestFiles.h"
#include "TopView.h"
#include "Triangles.h"
#include "UiTestSupport.h"

namespace {

// The heights of a DEM5A tile (225 x 150) as hills, different in each tile and nowhere flat.
std::string HillTuples(int tile) {
    std::string tuples;
    char line[64];
    for (int j = 0; j < 150; ++j) {
        for (int i = 0; i < 225; ++i) {
            const double x = i + 225.0 * tile;
            const double h = 400.0 + 120.0 * std::sin(x / 23.0) * std::cos(j / 17.0) + 0.7 * j;
            std::snprintf(line, sizeof line, "地表面,%.2f\r\n", h);
            tuples += line;
        }
    }
    return tuples;
}

bool SameCells(const GridArea& a, const GridArea& b) {
    return a.firstRow == b.firstRow && a.firstCol == b.firstCol && a.rows == b.rows &&
           a.cols == b.cols;
}

// The "key: value" lines of the converter's --info for area of input.
std::map<std::string, std::string> InfoOf(const std::string& input, const std::string& area) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunConvertCommand({"--info", "--area", area, input}, out, err), 0) << err.str();
    std::map<std::string, std::string> info;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) info[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return info;
}

class PreviewArea : public OpenConverterDialog {
  protected:
    void SetUp() override {
        OpenConverterDialog::SetUp();
        DemXmlParts west;
        west.cols = 225;
        west.rows = 150;
        west.tuples = HillTuples(0);
        DemXmlParts east = west;
        east.meshCode = "52387401";
        east.lowerCorner = "35.25 138.5125";
        east.upperCorner = "35.258333333 138.525";
        east.tuples = HillTuples(1);
        input = folder.File("FG-GML-5238-74-DEM5A.zip");
        std::ofstream(input, std::ios::binary)
            << ZipBytes({{"FG-GML-5238-74-00-DEM5A-20161001.xml", DemXml(west)},
                         {"FG-GML-5238-74-01-DEM5A-20161001.xml", DemXml(east)}});
        chooser.Answer(input);
        Click(dialog, IDC_INPUT);
        ASSERT_TRUE(dialog->Grid().usable);
        ASSERT_EQ(dialog->Grid().cols, 450);
        ASSERT_NE(dialog->Preview(), nullptr);
        ASSERT_TRUE(WaitFor([&] { return dialog->Preview()->IsShown(); }));
        Pump(5);
    }

    PreviewWindow* Preview() const { return dialog->Preview(); }
    std::string AreaText() const { return Preview()->AreaField()->GetValue().utf8_string(); }

    // Drags on the top view with the real pointer from grid place (x0, y0) to (x1, y1), in
    // cells from the grid's north-west corner.
    void Drag(double x0, double y0, double x1, double y1) {
        TopView* top = Preview()->Top();
        const wxPoint from = top->ClientToScreen(top->PixelOf(x0, y0));
        const wxPoint to = top->ClientToScreen(top->PixelOf(x1, y1));
        wxUIActionSimulator mouse;
        mouse.MouseMove(from);
        Pump(2);
        mouse.MouseDown();
        Pump(2);
        for (int step = 1; step <= 4; ++step) {
            const GridArea before = top->Area();
            mouse.MouseMove(from + (to - from) * step / 4);
            Pump(2);
            // Each step crosses cells: it is let in before the next (the toolkit may hold a
            // motion back until its next frame), so that none is lost when the button goes up.
            WaitFor([&] { return !SameCells(top->Area(), before); });
        }
        mouse.MouseUp();
        Pump(3);
    }

    // Writes through "出力" to name in the test's folder, converts the same input and area
    // with tarnquil-convert, and expects the same bytes; returns the file's bytes.
    std::string WriteBoth(const std::string& name, const std::string& area) {
        return WriteAsConverter(name, {"--area", area});
    }

    // As WriteBoth, the converter given options (and -o, and the input) instead.
    std::string WriteAsConverter(const std::string& name, std::vector<std::string> options) {
        const std::string fromDialog = folder.File("dialog-" + name);
        const std::string fromConverter = folder.File("converter-" + name);
        // Under "すべてのファイル" the name's extension decides the format, as for the converter.
        chooser.Answer(fromDialog, kEveryFileFilter);
        Click(dialog, IDC_OUTPUT);
        std::string told = "tarnquil-convert";
        for (const std::string& option : options) told += " " + option;
        options.insert(options.end(), {"-o", fromConverter, input});
        EXPECT_EQ(RunConverterProgram(options), 0) << told;
        const std::string written = ReadWholeFile(fromDialog);
        EXPECT_FALSE(written.empty()) << name;
        EXPECT_TRUE(written == ReadWholeFile(fromConverter)) << name << " differs from " << told;
        return written;
    }

    // Types text into the 許容誤差 field with real keys (text as set when it is not ASCII, which
    // the key simulator cannot type) and presses Return there.
    void TypeTolerance(const std::string& text) {
        wxTextCtrl* field = Preview()->ToleranceField();
        field->SetFocus();
        Pump(2);
        field->SelectAll();
        wxUIActionSimulator keys;
        if (text.empty()) {
            keys.Char(WXK_BACK);
        } else if (std::all_of(text.begin(), text.end(),
                               [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            keys.Text(text.c_str());
        } else {
            field->ChangeValue(wxString::FromUTF8(text));
        }
        Pump(2);
        keys.Char(WXK_RETURN);
        Pump(3);
    }

    // Types text into a field with real keys and presses Return there.
    void TypeInto(wxTextCtrl* field, const std::string& text) {
        field->SetFocus();
        Pump(2);
        field->SelectAll();
        wxUIActionSimulator keys;
        keys.Text(text.c_str());
        Pump(2);
        keys.Char(WXK_RETURN);
        Pump(3);
    }

    TempFolder folder;
    std::string input;
};

TEST_F(PreviewArea, ADraggedAreaIsWrittenAsTheConverterWritesItsCorners) {
    const std::string whole = AreaText();
    EXPECT_EQ(whole, "35.25,138.5,35.258333333,138.525");
    const std::vector<std::string> wholeFigures = Preview()->Figures();

    // From the west tile's middle to the east tile's, across the border.
    Drag(150.4, 30.4, 330.6, 110.6);
    ASSERT_TRUE(dialog->Area().has_value()) << "the drag chose no area";
    const GridArea area = *dialog->Area();
    EXPECT_LT(area.firstCol, 225);
    EXPECT_GT(area.firstCol + area.cols, 225);
    EXPECT_NEAR(area.cols, 181, 3);
    EXPECT_NEAR(area.rows, 81, 3);
    EXPECT_EQ(Text(dialog, IDC_OUT_COLS), " 80");  // proposed from the area: min(area, 80)
    const std::string corners = AreaText();
    EXPECT_NE(corners, whole);
    EXPECT_EQ(Preview()->AreaSize().rfind(
                  std::to_string(area.cols) + " × " + std::to_string(area.rows) + " 点", 0),
              0u)
        << Preview()->AreaSize();
    ASSERT_TRUE(WaitFor([&] { return Preview()->FiguresCurrent(); }));
    const std::vector<std::string> figures = Preview()->Figures();
    EXPECT_NE(figures, wholeFigures) << "the figures did not follow the area";

    // The figures are the converter's, and the files' sizes.
    const std::map<std::string, std::string> info = InfoOf(input, corners);
    ASSERT_EQ(info.count("glb-bytes"), 1u);
    const auto shows = [&](const std::string& text) {
        for (const std::string& line : figures)
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(shows("glTF " + GroupedDigits(std::stoull(info.at("glb-bytes"))) + " バイト"));
    EXPECT_TRUE(shows("STL " + GroupedDigits(std::stoull(info.at("stl-bytes"))) + " バイト"));
    EXPECT_TRUE(shows("VRML " + GroupedDigits(std::stoull(info.at("wrl-bytes"))) + " バイト"));
    EXPECT_TRUE(shows("3MF " + GroupedDigits(std::stoull(info.at("3mf-bytes"))) + " バイト"));
    EXPECT_TRUE(
        shows("web ページ " + GroupedDigits(std::stoull(info.at("html-bytes"))) + " バイト"));

    const std::string vrml = WriteBoth("area.wrl", corners);
    const std::string glb = WriteBoth("area.glb", corners);
    const std::string stl = WriteBoth("area.stl", corners);
    const std::string package = WriteBoth("area.3mf", corners);
    const std::string page = WriteBoth("area.html", corners);
    EXPECT_TRUE(shows("glTF " + GroupedDigits(glb.size()) + " バイト"));
    EXPECT_TRUE(shows("STL " + GroupedDigits(stl.size()) + " バイト"));
    EXPECT_TRUE(shows("VRML " + GroupedDigits(vrml.size()) + " バイト"));
    EXPECT_TRUE(shows("3MF " + GroupedDigits(package.size()) + " バイト")) << package.size();
    EXPECT_TRUE(shows("web ページ " + GroupedDigits(page.size()) + " バイト")) << page.size();

    // Escape in the top view takes the whole grid again, and so is it written.
    Preview()->Top()->SetFocus();
    Pump(2);
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    ASSERT_TRUE(WaitFor([&] { return !dialog->Area().has_value(); }));
    EXPECT_TRUE(Preview()->IsShown()) << "Escape in the top view closed the window";
    EXPECT_EQ(AreaText(), whole);
    WriteBoth("whole.wrl", whole);
}

TEST_F(PreviewArea, EdgesMoveByTheirGripAndTheWholeButtonTakesAllAgain) {
    Drag(20.4, 20.4, 120.6, 100.6);
    ASSERT_TRUE(dialog->Area().has_value());
    const GridArea drawn = *dialog->Area();
    // The east edge, taken where it is, dragged 60 cells further east: only it moves.
    const double east = drawn.firstCol + drawn.cols;
    const double middle = drawn.firstRow + drawn.rows / 2.0;
    Drag(east - 0.2, middle, east + 59.8, middle + 5);
    ASSERT_TRUE(dialog->Area().has_value());
    const GridArea widened = *dialog->Area();
    EXPECT_EQ(widened.firstCol, drawn.firstCol);
    EXPECT_EQ(widened.firstRow, drawn.firstRow);
    EXPECT_EQ(widened.rows, drawn.rows);
    EXPECT_NEAR(widened.cols, drawn.cols + 60, 2);
    // Inside, the area moves whole.
    Drag(east + 20, middle, east + 20 - 10, middle + 10);
    const GridArea moved = *dialog->Area();
    EXPECT_EQ(moved.cols, widened.cols);
    EXPECT_EQ(moved.rows, widened.rows);
    EXPECT_NEAR(moved.firstCol, widened.firstCol - 10, 2);
    EXPECT_NEAR(moved.firstRow, widened.firstRow + 10, 2);

    wxUIActionSimulator mouse;
    const wxRect button = Preview()->WholeButton()->GetScreenRect();
    mouse.MouseMove(button.GetPosition() + wxPoint(button.width / 2, button.height / 2));
    Pump(2);
    mouse.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return !dialog->Area().has_value(); }));
    EXPECT_EQ(Text(dialog, IDC_OUT_COLS), " 80");
}

TEST_F(PreviewArea, AnAreaTypedByItsCornersIsWrittenAsTheConverterWritesIt) {
    const std::string typed = "35.2526, 138.5101, 35.2554, 138.5149";
    wxTextCtrl* field = Preview()->AreaField();
    field->SetFocus();
    Pump(2);
    field->SelectAll();
    wxUIActionSimulator keys;
    keys.Text(typed.c_str());
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return dialog->Area().has_value(); }));
    // Snapped outward to whole cells of 0.2 seconds.
    EXPECT_EQ(AreaText(), "35.252555556,138.510055556,35.255444444,138.514944444");
    WriteBoth("typed.stl", "35.2526,138.5101,35.2554,138.5149");

    // Outside the grid: refused with the grid's corners, the area kept.
    const GridArea kept = *dialog->Area();
    field->SelectAll();
    keys.Text("36,139,36.1,139.1");
    keys.Char(WXK_RETURN);
    Pump(3);
    EXPECT_NE(Preview()->AreaSize().find("35.25,138.5,35.258333333,138.525"), std::string::npos)
        << Preview()->AreaSize();
    ASSERT_TRUE(dialog->Area().has_value());
    EXPECT_EQ(dialog->Area()->firstCol, kept.firstCol);
    EXPECT_TRUE(Preview()->FieldRefused(field)) << "a refused area is not shown red";

    // Typed full-width with Japanese separators, as an input method gives them: the same area.
    ClickWithPointer(Preview()->WholeButton());  // the whole grid first
    ASSERT_TRUE(WaitFor([&] { return !dialog->Area().has_value(); }));
    field->SetFocus();
    Pump(2);
    field->SelectAll();
    TypeText("３５．２５２６、１３８．５１０１，３５．２５５４、１３８．５１４９");
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return dialog->Area().has_value(); }));
    EXPECT_EQ(AreaText(), "35.252555556,138.510055556,35.255444444,138.514944444");
    EXPECT_FALSE(Preview()->FieldRefused(field));
}

TEST_F(PreviewArea, TheToleranceFieldWritesTheGlbAsMaxErrorDoes) {
    // "1" over the whole grid: every point of it, simplified to 1 m, as --max-error 1 without
    // --size writes it (the size edits show 80, which the dialog proposed).
    TypeTolerance("1");
    ASSERT_TRUE(WaitFor([&] { return dialog->CurrentRequest().maxErrorMetres == 1.0; }));
    EXPECT_EQ(Preview()->ToleranceField()->GetValue().utf8_string(), "1");
    ASSERT_TRUE(WaitFor([&] { return Preview()->FiguresCurrent(); }));
    EXPECT_NE(Preview()->Figures()[0].find("出力 450 × 150 点"), std::string::npos)
        << Preview()->Figures()[0];
    EXPECT_NE(Preview()->Figures()[0].find("簡略化"), std::string::npos) << Preview()->Figures()[0];
    const std::string glb =
        WriteAsConverter("whole-1m.glb", {"--format", "glb", "--max-error", "1"});
    // The 3D view draws that simplified surface: the glb's triangles, as many as the figures say.
    ModelCanvas* canvas = Preview()->Canvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(canvas->Scene().HasModel());
    const PreparedMesh& drawn = canvas->Scene().Mesh();
    EXPECT_TRUE(drawn.listed);
    EXPECT_NE(
        Preview()->Figures()[0].find(
            "三角形 " + GroupedDigits(static_cast<uint64_t>(TriangleCount(drawn))) + "（簡略化"),
        std::string::npos)
        << Preview()->Figures()[0];
    EXPECT_NE(glb.find("\"count\":" + std::to_string(3 * TriangleCount(drawn)) + ","),
              std::string::npos)
        << "the glb's index count";
    // The VRML file keeps the uniform grid of the size edits, and its figure says so with the
    // bytes then written.
    const std::string vrml = WriteAsConverter("whole-1m.wrl", {"--max-error", "1"});
    EXPECT_NE(Preview()->Figures()[1].find(GroupedDigits(vrml.size()) + " バイト"),
              std::string::npos)
        << Preview()->Figures()[1];
    EXPECT_NE(Preview()->Figures()[1].find("、80 × 80 点）"), std::string::npos)
        << Preview()->Figures()[1];

    // "１", full-width, in an area typed by its corners: as --area and --max-error 1.
    wxTextCtrl* area = Preview()->AreaField();
    area->SetFocus();
    Pump(2);
    area->SelectAll();
    wxUIActionSimulator keys;
    keys.Text("35.2526,138.5101,35.2554,138.5149");
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return dialog->Area().has_value(); }));
    const std::string corners = AreaText();
    TypeTolerance("\uFF11");
    EXPECT_EQ(Preview()->ToleranceField()->GetValue().utf8_string(), "1");
    EXPECT_EQ(dialog->CurrentRequest().maxErrorMetres, 1.0);
    const std::string simplified =
        WriteAsConverter("area-1m.glb", {"--format", "glb", "--area", corners, "--max-error", "1"});

    // A text without a number is refused: the bound stays, and the field keeps the text, red,
    // to be put right.
    TypeTolerance("m");
    EXPECT_EQ(Preview()->ToleranceField()->GetValue().utf8_string(), "m");
    EXPECT_TRUE(Preview()->FieldRefused(Preview()->ToleranceField()));
    EXPECT_EQ(dialog->CurrentRequest().maxErrorMetres, 1.0);

    // Emptied: the uniform glb of the size edits again.
    TypeTolerance("");
    ASSERT_TRUE(WaitFor([&] { return dialog->CurrentRequest().maxErrorMetres == 0.0; }));
    EXPECT_EQ(Preview()->ToleranceField()->GetValue().utf8_string(), "");
    ASSERT_TRUE(WaitFor([&] { return Preview()->FiguresCurrent(); }));
    EXPECT_EQ(Preview()->Figures()[0].find("簡略化"), std::string::npos) << Preview()->Figures()[0];
    const std::string uniform =
        WriteAsConverter("area-uniform.glb", {"--format", "glb", "--area", corners});
    EXPECT_NE(uniform.size(), simplified.size()) << "the bound was not taken off";
}

}  // namespace

TEST_F(PreviewArea, TheTileFieldsWriteTheTilesAsTheConverterDoes) {
    TypeInto(Preview()->TilesField(), "2x2");
    ASSERT_TRUE(WaitFor([&] { return dialog->CurrentRequest().print.tileCols == 2; }));
    EXPECT_EQ(dialog->CurrentRequest().print.tileRows, 2);
    EXPECT_EQ(Preview()->TilesField()->GetValue().utf8_string(), "2 × 2");
    TypeInto(Preview()->TileGapField(), "0.5");
    ASSERT_TRUE(WaitFor([&] { return dialog->CurrentRequest().print.tileGap == 0.5; }));
    ASSERT_TRUE(WaitFor([&] { return Preview()->FiguresCurrent(); }));
    EXPECT_NE(Preview()->Figures()[3].find("タイル 2 × 2（4 枚）"), std::string::npos)
        << Preview()->Figures()[3];

    // "出力" writes a file a tile, as tarnquil-convert --tiles writes them.
    chooser.Answer(folder.File("dialog.stl"), kEveryFileFilter);
    Click(dialog, IDC_OUTPUT);
    ASSERT_EQ(RunConverterProgram({"--tiles", "2x2", "--tile-gap", "0.5", "-o",
                                   folder.File("converter.stl"), input}),
              0);
    for (const char* tile : {"-1-1.stl", "-2-1.stl", "-1-2.stl", "-2-2.stl"}) {
        const std::string written = ReadWholeFile(folder.File(std::string("dialog") + tile));
        EXPECT_FALSE(written.empty()) << tile;
        EXPECT_TRUE(written == ReadWholeFile(folder.File(std::string("converter") + tile))) << tile;
    }
    EXPECT_NE(Preview()->Figures()[3].find("、4 ファイル）"), std::string::npos)
        << Preview()->Figures()[3];
    std::ifstream none(folder.File("dialog.stl"));
    EXPECT_FALSE(none.good()) << "the untiled name is not written";

    // A text without two whole numbers is refused as every number field refuses: it stays red
    // and is said, and the tiles stay; a count beyond the limit is brought within it and said.
    wxTextCtrl* tiles = Preview()->TilesField();
    for (const char* refused : {"4", "2.5x2"}) {
        TypeInto(tiles, refused);
        EXPECT_EQ(tiles->GetValue().utf8_string(), refused);
        EXPECT_TRUE(Preview()->FieldRefused(tiles));
        EXPECT_EQ(Preview()->FieldNote(), std::string("タイル：「") + refused +
                                              "」は「列 × 行」として読めません（例 2 × 3）");
        EXPECT_EQ(dialog->CurrentRequest().print.tileCols, 2);
        EXPECT_EQ(dialog->CurrentRequest().print.tileRows, 2);
    }
    TypeInto(tiles, "500x1");
    EXPECT_FALSE(Preview()->FieldRefused(tiles));
    EXPECT_EQ(tiles->GetValue().utf8_string(), "100 × 1");
    EXPECT_EQ(Preview()->FieldNote(),
              "タイルの列と行は 1〜100 です。500x1 でなく 100 × 1 にしました");
    EXPECT_EQ(dialog->CurrentRequest().print.tileCols, 100);
    TypeInto(tiles, "2x2");
    EXPECT_EQ(Preview()->FieldNote(), "");
    EXPECT_EQ(dialog->CurrentRequest().print.tileRows, 2);
}
