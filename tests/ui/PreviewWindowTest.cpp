// The preview window beside the dialog: when it opens, the 3D view of what "出力" would write
// (not blank, following the sliders, the texture when one is set), the top view, and the
// window without OpenGL.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "ColourRamp.h"
#include "Conversion.h"
#include "ConverterDialog.h"
#include "FaultWords.h"
#include "GsiTestFiles.h"
#include "HelpEngine.h"
#include "ImageCodec.h"
#include "ModelCanvas.h"
#include "OrbitCamera.h"
#include "PreviewWindow.h"
#include "Resource.h"
#include "ShadedRelief.h"
#include "SystemIcon.h"
#include "ToolWindow.h"
#include "TopView.h"
#include "UiTestSupport.h"
#include "WithoutDataColour.h"
#include "tarnquil.xpm"
#include "tarnquil16.xpm"

namespace {

// How much two pictures of one size differ: the share of pixels whose colour differs by more
// than a little in any channel.
double ChangedShare(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return 1.0;
    const unsigned char* p = a.GetData();
    const unsigned char* q = b.GetData();
    const long pixels = static_cast<long>(a.GetWidth()) * a.GetHeight();
    long changed = 0;
    for (long k = 0; k < pixels; ++k, p += 3, q += 3) {
        if (std::abs(p[0] - q[0]) > 6 || std::abs(p[1] - q[1]) > 6 || std::abs(p[2] - q[2]) > 6)
            ++changed;
    }
    return static_cast<double>(changed) / static_cast<double>(pixels);
}

// The share of a picture's pixels that are not its top left corner's colour (the background).
double CoveredShare(const wxImage& image) {
    if (!image.IsOk()) return 0.0;
    const unsigned char* p = image.GetData();
    const unsigned char background[3] = {p[0], p[1], p[2]};
    const long pixels = static_cast<long>(image.GetWidth()) * image.GetHeight();
    long covered = 0;
    for (long k = 0; k < pixels; ++k, p += 3) {
        if (p[0] != background[0] || p[1] != background[1] || p[2] != background[2]) ++covered;
    }
    return static_cast<double>(covered) / static_cast<double>(pixels);
}

// Pixels whose colour is near (r, g, b).
long PixelsNear(const wxImage& image, int r, int g, int b, int tolerance) {
    long count = 0;
    const unsigned char* p = image.GetData();
    const long pixels = static_cast<long>(image.GetWidth()) * image.GetHeight();
    for (long k = 0; k < pixels; ++k, p += 3) {
        if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
            std::abs(p[2] - b) <= tolerance)
            ++count;
    }
    return count;
}

// What the screen shows of window, as a picture of its size.
wxImage ScreenPixels(wxWindow* window) {
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(rect.width, rect.height, 24);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

// Whether a pixel is grey (its channels within a few levels of each other), lit or shaded but
// neither black nor a lit white; and whether it is blue as the sea's.
bool Grey(const unsigned char* p) {
    const int low = std::min({p[0], p[1], p[2]});
    const int high = std::max({p[0], p[1], p[2]});
    return high - low <= 6 && low >= 20 && high <= 200;
}
bool SeaBlue(const unsigned char* p) {
    return p[2] > p[0] + 50 && p[2] > p[1] + 20;
}

// Moves slider id of dialog to value as the keyboard does: the value set, then the scroll
// event the toolkit sends.
void MoveSlider(wxDialog* dialog, int id, int value) {
    auto* slider = static_cast<wxSlider*>(dialog->FindWindow(id));
    slider->SetValue(value);
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, id, value, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->ProcessWindowEvent(event);
}

class PreviewWindowTest : public OpenConverterDialog {
  protected:
    void Load(const std::string& path) {
        chooser.Answer(path);
        Click(dialog, IDC_INPUT);
    }
    void LoadMesh(int cols, int rows) { Load(WriteTestMesh(folder, "terrain.mem", cols, rows)); }

    PreviewWindow* Preview() const { return dialog->Preview(); }
    bool IsChecked(int id) const {
        return static_cast<wxCheckBox*>(dialog->FindWindow(id))->GetValue();
    }

    // The 3D view's picture once the window has shown it.
    // The 3D view's picture once it shows what was last asked of it (the worker's mesh, the
    // texture decoded beside the windows: a sanitizer build takes several times as long).
    wxImage Picture() {
        EXPECT_TRUE(WaitFor([&] { return Preview()->ViewCurrent(); })) << "the view lags";
        Pump(3);
        ModelCanvas* canvas = Preview()->Canvas();
        EXPECT_NE(canvas, nullptr);
        return canvas ? canvas->Picture() : wxImage();
    }

    TempFolder folder;
};

TEST_F(PreviewWindowTest, OpensAfterTheFirstLoadAndAgainByF2AndTheSystemMenu) {
    SendHookKey(dialog, WXK_F2);
    dialog->OnSysCommand(IDM_PREVIEW, 0);
    EXPECT_EQ(Preview(), nullptr);  // nothing to show yet

    LoadMesh(60, 50);
    ASSERT_NE(Preview(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return Preview()->IsShown(); }));
    EXPECT_EQ(Preview()->GetTitle().utf8_string(), "プレビュー");
    // Beside the dialog, not over it.
    Pump(5);
    EXPECT_FALSE(Preview()->GetScreenRect().Intersects(dialog->GetScreenRect()))
        << "preview " << Preview()->GetScreenRect().x << "," << Preview()->GetScreenRect().y << " "
        << Preview()->GetScreenRect().width << "x" << Preview()->GetScreenRect().height
        << ", dialog " << dialog->GetScreenRect().x << "," << dialog->GetScreenRect().y << " "
        << dialog->GetScreenRect().width << "x" << dialog->GetScreenRect().height;

    // Closing hides it and nothing else; F2 and the system menu's item bring it back.
    Preview()->Close();
    Pump(3);
    EXPECT_FALSE(Preview()->IsShown());
    EXPECT_TRUE(dialog->IsShown());
    SendHookKey(dialog, WXK_F2);
    EXPECT_TRUE(WaitFor([&] { return Preview()->IsShown(); }));
    Preview()->Close();
    Pump(3);
    dialog->OnSysCommand(IDM_PREVIEW, 0);
    EXPECT_TRUE(WaitFor([&] { return Preview()->IsShown(); }));

    // A later load shows its grid in the same window.
    PreviewWindow* first = Preview();
    LoadMesh(30, 20);
    EXPECT_EQ(Preview(), first);

    // A load that fails leaves no grid, and the figures' place says why in the dialog's words.
    const std::string junk = folder.File("junk.mem");
    std::ofstream(junk) << "not an elevation file\n";
    Load(junk);
    ASSERT_FALSE(dialog->Grid().usable);
    const Result<TerrainGrid> failed = LoadTerrain({junk});
    ASSERT_FALSE(failed);
    ASSERT_TRUE(WaitFor([&] { return Preview()->FiguresCurrent(); }));
    EXPECT_EQ(Preview()->Figures()[0], FaultInJapanese(failed.Failure()));
    EXPECT_EQ(Preview()->Figures()[0].find("cannot"), std::string::npos);
    EXPECT_EQ(Preview()->Figures()[1], "");
}

// The pixels in which two icons differ: one clear where the other is not, or of another colour.
long IconDifference(const wxImage& shown, const wxImage& drawn) {
    if (!shown.IsOk() || !drawn.IsOk() || shown.GetSize() != drawn.GetSize()) return -1;
    long differing = 0;
    for (int y = 0; y < drawn.GetHeight(); ++y) {
        for (int x = 0; x < drawn.GetWidth(); ++x) {
            const bool clear = drawn.IsTransparent(x, y);
            if (shown.IsTransparent(x, y) != clear) {
                ++differing;
            } else if (!clear && (std::abs(shown.GetRed(x, y) - drawn.GetRed(x, y)) > 2 ||
                                  std::abs(shown.GetGreen(x, y) - drawn.GetGreen(x, y)) > 2 ||
                                  std::abs(shown.GetBlue(x, y) - drawn.GetBlue(x, y)) > 2)) {
                ++differing;
            }
        }
    }
    return differing;
}

// The preview and the help viewer show the program's icon where the system shows a window's
// icon (its frame, the task bar), as the dialog does: both of its sizes, pixel for pixel.
TEST_F(PreviewWindowTest, ItAndTheHelpShowTheProgramsIcon) {
    LoadMesh(120, 100);
    ASSERT_TRUE(WaitFor([&] { return Preview() && Preview()->IsShown(); }));
    HtmlHelpEngine help(TARNQUIL_TEST_HELP_BOOK);
    ASSERT_TRUE(help.ShowContext(nullptr, kHelpContextBase + IDD_CONVERT_DIALOG));
    Pump();
    const struct {
        int size;
        const char* const* xpm;
    } icons[] = {{32, tarnquil_xpm}, {16, tarnquil16_xpm}};
    for (wxTopLevelWindow* window :
         {static_cast<wxTopLevelWindow*>(dialog), static_cast<wxTopLevelWindow*>(Preview()),
          static_cast<wxTopLevelWindow*>(help.Viewer())}) {
        for (const auto& icon : icons) {
            SCOPED_TRACE(window->GetTitle().utf8_string() + ", " + std::to_string(icon.size));
            const wxImage shown = SystemIconOf(window, icon.size);
            ASSERT_TRUE(shown.IsOk()) << "the system shows no icon of this size";
            EXPECT_EQ(IconDifference(shown, wxImage(icon.xpm)), 0);
        }
    }
    help.Viewer()->Close(true);
    Pump();
}

TEST_F(PreviewWindowTest, TheModelIsDrawnAndFollowsTheSliders) {
    LoadMesh(120, 100);
    ASSERT_TRUE(WaitFor([&] { return Preview()->IsShown(); }));
    const wxImage start = Picture();
    ASSERT_TRUE(start.IsOk());
    EXPECT_GT(CoveredShare(start), 0.15) << "the model covers little of the view";

    MoveSlider(dialog, IDC_LIGHT_AZIMUTH, 90);
    const wxImage turned = Picture();
    EXPECT_GT(ChangedShare(start, turned), 0.1) << "the light's azimuth changed nothing";

    MoveSlider(dialog, IDC_EXAGGERATION, 40);
    const wxImage raised = Picture();
    EXPECT_GT(ChangedShare(turned, raised), 0.05) << "the height factor changed nothing";

    // Back to where it started, the picture is the first again.
    MoveSlider(dialog, IDC_EXAGGERATION, 10);
    MoveSlider(dialog, IDC_LIGHT_AZIMUTH, 180);
    EXPECT_LT(ChangedShare(start, Picture()), 0.001);
}

TEST_F(PreviewWindowTest, TheTextureIsDrawnWhenOneIsSetWithTextureCoordinates) {
    // A plain magenta picture, a colour no height tint or shading makes.
    std::vector<unsigned char> pixels(64 * 64 * 3);
    for (std::size_t k = 0; k < pixels.size(); k += 3) {
        pixels[k] = 255;
        pixels[k + 1] = 0;
        pixels[k + 2] = 255;
    }
    std::string png;
    ASSERT_TRUE(EncodePng(pixels.data(), 64, 64, 3, png));
    const std::string texture = folder.File("magenta.png");
    std::ofstream(texture, std::ios::binary) << png;

    LoadMesh(80, 60);
    ASSERT_TRUE(WaitFor([&] { return Preview()->IsShown(); }));
    // Light from straight above at full strength keeps the colour near what it is.
    MoveSlider(dialog, IDC_LIGHT_ALTITUDE, 90);
    const wxImage tinted = Picture();
    EXPECT_LT(PixelsNear(tinted, 255, 0, 255, 90), tinted.GetWidth() * tinted.GetHeight() / 100);

    // Setting a texture turns texture coordinates on: the texture is drawn at once.
    chooser.Answer(texture);
    Click(dialog, IDC_TEXTURE_SET);
    ASSERT_TRUE(IsChecked(IDC_WRITE_TEXCOORDS));
    const wxImage textured = Picture();
    EXPECT_GT(PixelsNear(textured, 255, 0, 255, 90),
              textured.GetWidth() * textured.GetHeight() / 10)
        << "the texture is not drawn";
    EXPECT_EQ(Preview()->ViewNote(), "");
    // Without texture coordinates the file has no texture to show: the tint again.
    Click(dialog, IDC_WRITE_TEXCOORDS);
    ASSERT_FALSE(IsChecked(IDC_WRITE_TEXCOORDS));
    const wxImage untextured = Picture();
    EXPECT_LT(PixelsNear(untextured, 255, 0, 255, 90),
              untextured.GetWidth() * untextured.GetHeight() / 100);
}

// A download of ground along rivers (InlandMosaicZip, a missing tile, a gap open to the
// grid's edge, the sea along its south) shows what has no data grey, apart from the sea's
// blue: in the 3D view's picture (the drawn points inside each class, as the camera projects
// them), in the top view, with the legend's swatch of that grey on the screen and its words,
// and the figures give the share. A grid without such points has no legend.
TEST_F(PreviewWindowTest, PointsWithoutDataAreGreyWithALegend) {
    const std::string zip = folder.File("FG-GML-5238-74-DEM5A.zip");
    std::ofstream(zip, std::ios::binary) << InlandMosaicZip();
    Load(zip);
    ASSERT_TRUE(dialog->Grid().usable);
    ASSERT_NE(Preview(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return Preview()->IsShown(); }));
    // In the height colours, where the ground is tinted and the sea blue (白 draws all grey).
    Activate(Preview());
    ClickWithPointer(Preview()->RampColoursButton());
    ASSERT_EQ(dialog->CurrentSession().Colours(), Session::GlbColours::Ramp);
    ASSERT_TRUE(WaitFor([&] { return Preview()->FiguresCurrent() && Preview()->ViewCurrent(); }));
    Pump(5);

    // The legend, and its swatch as the screen shows it.
    ASSERT_TRUE(Preview()->NoDataLegend()->IsShownOnScreen());
    EXPECT_EQ(Preview()->NoDataLegendText().rfind("データなし", 0), 0u)
        << Preview()->NoDataLegendText();
    const wxImage swatch = ScreenPixels(Preview()->NoDataSwatch());
    ASSERT_TRUE(swatch.IsOk());
    const int middle[2] = {swatch.GetWidth() / 2, swatch.GetHeight() / 2};
    EXPECT_NEAR(swatch.GetRed(middle[0], middle[1]), kWithoutDataColour.r, 2);
    EXPECT_NEAR(swatch.GetGreen(middle[0], middle[1]), kWithoutDataColour.g, 2);
    EXPECT_NEAR(swatch.GetBlue(middle[0], middle[1]), kWithoutDataColour.b, 2);

    // The figures: the sea's -1 m is a height, the share without data is the area's.
    const std::vector<std::string> figures = Preview()->Figures();
    const auto shows = [&](const std::string& text) {
        return std::any_of(figures.begin(), figures.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    };
    EXPECT_TRUE(shows("標高 -1.0 〜 ")) << figures[4];
    EXPECT_TRUE(shows("データなし 26.9 %（灰色")) << "no line of the share";

    // The 3D view: each drawn point whose neighbours are all of its class, where it lands.
    ModelCanvas* canvas = Preview()->Canvas();
    ASSERT_NE(canvas, nullptr);
    const wxImage picture = canvas->Picture();
    ASSERT_TRUE(picture.IsOk());
    const PreparedMesh& mesh = canvas->Scene().Mesh();
    ASSERT_FALSE(mesh.listed);
    const CameraMatrices camera = CameraView(canvas->Camera(), canvas->Scene().Box(),
                                             picture.GetWidth(), picture.GetHeight());
    enum Class { kGround, kSea, kNone };
    const auto classOf = [&](int32_t r, int32_t c) {
        const std::size_t k = static_cast<std::size_t>(r) * mesh.outCols + c;
        if (mesh.WithoutData(k)) return kNone;
        return mesh.vertices[k].y == kNoHeightKm ? kSea : kGround;
    };
    int points[3] = {0, 0, 0}, grey[3] = {0, 0, 0}, blue[3] = {0, 0, 0};
    for (int32_t r = 1; r + 1 < mesh.outRows; ++r) {
        for (int32_t c = 1; c + 1 < mesh.outCols; ++c) {
            const Class here = classOf(r, c);
            bool inside = true;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) inside = inside && classOf(r + dr, c + dc) == here;
            if (!inside) continue;
            double x = 0, y = 0;
            if (!ProjectToView(camera, picture.GetWidth(), picture.GetHeight(),
                               mesh.ModelPoint(mesh.Vertex(r, c)), x, y) ||
                x < 0 || y < 0 || x >= picture.GetWidth() || y >= picture.GetHeight()) {
                continue;
            }
            const unsigned char* p =
                picture.GetData() + 3 * (static_cast<std::size_t>(y) * picture.GetWidth() +
                                         static_cast<std::size_t>(x));
            ++points[here];
            grey[here] += Grey(p) ? 1 : 0;
            blue[here] += SeaBlue(p) ? 1 : 0;
        }
    }
    ASSERT_GT(points[kNone], 100);
    ASSERT_GT(points[kSea], 50);
    ASSERT_GT(points[kGround], 1000);
    // Some of the pit without data hides behind the ground south of it, as the eye sees it.
    EXPECT_GT(grey[kNone], points[kNone] * 6 / 10) << grey[kNone] << " of " << points[kNone];
    EXPECT_EQ(blue[kNone], 0);
    EXPECT_GT(blue[kSea], points[kSea] * 9 / 10) << blue[kSea] << " of " << points[kSea];
    EXPECT_LT(grey[kGround], points[kGround] / 20) << grey[kGround] << " of " << points[kGround];

    // The top view: the missing tile's middle grey, the sea's blue.
    const wxImage& top = Preview()->Top()->Picture();
    ASSERT_TRUE(top.IsOk());
    const auto topPixel = [&](double col, double row) {
        const int x = static_cast<int>(col / kInlandCols * top.GetWidth());
        const int y = static_cast<int>(row / kInlandRows * top.GetHeight());
        return Rgb{top.GetRed(x, y), top.GetGreen(x, y), top.GetBlue(x, y)};
    };
    EXPECT_TRUE(topPixel(67.5, 45.0) == kWithoutDataColour);
    EXPECT_TRUE(topPixel(5.0, 15.0) == kWithoutDataColour);
    EXPECT_TRUE(topPixel(20.0, 57.0) == *DefaultColourRamp().noData);

    // A grid with data at every point: no legend, no line of the share.
    LoadMesh(60, 50);
    ASSERT_TRUE(WaitFor([&] { return Preview()->FiguresCurrent(); }));
    EXPECT_FALSE(Preview()->NoDataLegend()->IsShown());
    for (const std::string& line : Preview()->Figures())
        EXPECT_EQ(line.find("データなし"), std::string::npos) << line;
}

// The model's pixels in a picture of the 3D view (those not of the top left corner's colour,
// the sky): how many, their mean colour, and the share of them that are grey (their channels
// within 6 of each other).
struct ModelPixels {
    long count = 0;
    double mean[3] = {0.0, 0.0, 0.0};
    double greyShare = 0.0;
};

ModelPixels ModelPixelsOf(const wxImage& image) {
    ModelPixels look;
    if (!image.IsOk()) return look;
    const unsigned char* p = image.GetData();
    const unsigned char sky[3] = {p[0], p[1], p[2]};
    const long pixels = static_cast<long>(image.GetWidth()) * image.GetHeight();
    long grey = 0;
    for (long k = 0; k < pixels; ++k, p += 3) {
        if (p[0] == sky[0] && p[1] == sky[1] && p[2] == sky[2]) continue;
        ++look.count;
        for (int a = 0; a < 3; ++a) look.mean[a] += p[a];
        const int high = std::max({p[0], p[1], p[2]});
        const int low = std::min({p[0], p[1], p[2]});
        if (high - low <= 6) ++grey;
    }
    if (look.count > 0) {
        for (double& m : look.mean) m /= static_cast<double>(look.count);
        look.greyShare = static_cast<double>(grey) / static_cast<double>(look.count);
    }
    return look;
}

TEST_F(PreviewWindowTest, TheViewDrawsTheGlbsColoursAsChosenWithThePointer) {
    std::vector<unsigned char> pixels(16 * 16 * 3);
    for (std::size_t k = 0; k < pixels.size(); k += 3) {
        pixels[k] = 255;
        pixels[k + 1] = 0;
        pixels[k + 2] = 255;
    }
    std::string png;
    ASSERT_TRUE(EncodePng(pixels.data(), 16, 16, 3, png));
    const std::string texture = folder.File("magenta.png");
    std::ofstream(texture, std::ios::binary) << png;
    // A ramp of its own: every height a strong red.
    const std::string ramp = folder.File("red.txt");
    std::ofstream(ramp) << "nv 200 0 0\n0% 230 20 20\n100% 200 0 0\n";
    const std::string bad = folder.File("bad.txt");
    std::ofstream(bad) << "# nothing but a comment\n";

    LoadMesh(120, 100);
    ASSERT_TRUE(WaitFor([&] { return Preview()->IsShown(); }));
    const auto drawn = [&] {
        EXPECT_TRUE(WaitFor([&] { return Preview()->ViewCurrent(); }));
        return ModelPixelsOf(Picture());
    };
    // White by default: the glb's plain grey, lit and shaded, nowhere tinted.
    EXPECT_TRUE(Preview()->PlainColoursButton()->GetValue());
    EXPECT_FALSE(Preview()->TextureColoursButton()->IsEnabled());
    const ModelPixels plain = drawn();
    ASSERT_GT(plain.count, 10000);
    EXPECT_GT(plain.greyShare, 0.99);
    EXPECT_GT(plain.mean[1], 40.0) << "the grey model is drawn dark";
    EXPECT_LT(plain.mean[1], 200.0) << "the grey model is drawn white";

    // 段彩, clicked: the default layer tints, green lowlands.
    ClickWithPointer(Preview()->RampColoursButton());
    EXPECT_EQ(dialog->CurrentSession().Colours(), Session::GlbColours::Ramp);
    const ModelPixels tinted = drawn();
    EXPECT_LT(tinted.greyShare, 0.5);
    EXPECT_GT(tinted.mean[1], tinted.mean[2] + 15.0) << "no green in the default ramp";

    // A ramp file: its red; one that cannot be read is said and leaves the ramp as it was.
    chooser.Answer(ramp);
    ClickWithPointer(Preview()->RampFileButton());
    EXPECT_EQ(Preview()->RampName(), "red.txt");
    const ModelPixels red = drawn();
    EXPECT_GT(red.mean[0], red.mean[1] + 60.0) << "the ramp file's red is not drawn";
    chooser.Answer(bad);
    ClickWithPointer(Preview()->RampFileButton());
    EXPECT_EQ(Preview()->RampName(), "段彩ファイル bad.txt には色の行がありません");
    EXPECT_EQ(dialog->CurrentSession().RampPath(), ramp);
    ClickWithPointer(Preview()->DefaultRampButton());
    EXPECT_EQ(Preview()->RampName(), "既定の段彩");
    const ModelPixels again = drawn();
    EXPECT_NEAR(again.mean[1], tinted.mean[1], 1.0);

    // A texture set: its choice is offered and taken; 白 leaves it out of the glb and the view.
    chooser.Answer(texture);
    Click(dialog, IDC_TEXTURE_SET);
    EXPECT_TRUE(Preview()->TextureColoursButton()->IsEnabled());
    EXPECT_TRUE(Preview()->TextureColoursButton()->GetValue());
    const ModelPixels magenta = drawn();
    EXPECT_GT(magenta.mean[0], magenta.mean[1] + 60.0);
    EXPECT_GT(magenta.mean[2], magenta.mean[1] + 60.0);
    ClickWithPointer(Preview()->PlainColoursButton());
    EXPECT_EQ(dialog->CurrentSession().Colours(), Session::GlbColours::Plain);
    EXPECT_GT(drawn().greyShare, 0.99);
    // The texture cleared: its choice goes.
    ClickWithPointer(Preview()->TextureColoursButton());
    Click(dialog, IDC_TEXTURE_CLEAR);
    EXPECT_FALSE(Preview()->TextureColoursButton()->IsEnabled());
    EXPECT_TRUE(Preview()->PlainColoursButton()->GetValue());
}

// The share of a picture's width and height that its model's pixels (those not of the top
// left corner's colour) span, the larger of the two.
double FramedShare(const wxImage& image) {
    if (!image.IsOk()) return 0.0;
    const unsigned char* p = image.GetData();
    const unsigned char sky[3] = {p[0], p[1], p[2]};
    int left = image.GetWidth(), right = -1, top = image.GetHeight(), bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x, p += 3) {
            if (p[0] == sky[0] && p[1] == sky[1] && p[2] == sky[2]) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < left) return 0.0;
    return std::max(static_cast<double>(right - left + 1) / image.GetWidth(),
                    static_cast<double>(bottom - top + 1) / image.GetHeight());
}

TEST_F(PreviewWindowTest, TheModelIsFramedAfterEveryLoadAndAreaChange) {
    LoadMesh(120, 100);
    ASSERT_TRUE(WaitFor([&] { return Preview()->IsShown(); }));
    // At the size a 1366 x 768 screen gives it beside the dialog: the 3D view has the larger
    // share of the window.
    Preview()->SetSize(980, 640);
    Pump(5);
    ModelCanvas* canvas = Preview()->Canvas();
    ASSERT_NE(canvas, nullptr);
    const wxSize window = Preview()->GetClientSize();
    const wxSize view = canvas->GetClientSize();
    EXPECT_GT(static_cast<double>(view.x) * view.y, 0.45 * window.x * window.y)
        << view.x << " x " << view.y << " of " << window.x << " x " << window.y;
    EXPECT_GT(view.y, window.y * 3 / 4);

    const auto framed = [&] {
        EXPECT_TRUE(WaitFor([&] { return Preview()->ViewCurrent(); }));
        return FramedShare(Picture());
    };
    Preview()->Canvas()->Home();  // framed at the new size
    const double first = framed();
    EXPECT_GT(first, 0.85) << "the model fills little of the view";
    EXPECT_LT(first, 0.97) << "the model's edges are cut off";

    // Brought nearer, the light moved: the camera stays where the user put it.
    OrbitCamera closer = canvas->Camera();
    closer.zoom *= 3.0;
    canvas->SetCamera(closer);
    MoveSlider(dialog, IDC_LIGHT_AZIMUTH, 90);
    ASSERT_TRUE(WaitFor([&] { return Preview()->ViewCurrent(); }));
    EXPECT_DOUBLE_EQ(canvas->Camera().zoom, closer.zoom);
    EXPECT_GT(FramedShare(Picture()), 0.99);

    // A new area: framed again.
    GridArea part;
    part.firstRow = 10;
    part.firstCol = 20;
    part.rows = 30;
    part.cols = 60;
    dialog->CurrentSession().ChooseArea(part);
    const double area = framed();
    EXPECT_GT(area, 0.85);
    EXPECT_LT(area, 0.97);
    // A new load too, after the user came nearer again.
    canvas->SetCamera(closer);
    LoadMesh(50, 200);
    const double loaded = framed();
    EXPECT_NE(canvas->Camera().zoom, closer.zoom);
    EXPECT_GT(loaded, 0.85);
    EXPECT_LT(loaded, 0.97);
}

// Every number field of the preview, typed into with real keys as a Japanese input method
// types: full-width digits read as the numbers they are, a text that is no number stays red
// and is said while the value before it stays, and a number beyond the limits is said.
TEST_F(PreviewWindowTest, NumberFieldsReadFullWidthDigitsAndSayWhatTheyRefuseOrLimit) {
    LoadMesh(120, 100);
    ASSERT_TRUE(WaitFor([&] { return Preview()->IsShown(); }));
    Activate(Preview());
    const auto type = [&](wxTextCtrl* field, const std::string& text) {
        field->SetFocus();
        EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == field; }));
        field->SelectAll();
        TypeText(text);
        EXPECT_TRUE(WaitFor([&] { return field->GetValue().utf8_string() == text; }))
            << "the keys did not arrive: " << field->GetValue().utf8_string();
        PressKeys({"Tab"});  // leaving the field reads it
        EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() != field; }));
        Pump(2);
    };
    Session& session = dialog->CurrentSession();
    wxTextCtrl* size = Preview()->PrintSizeField();
    wxTextCtrl* base = Preview()->BaseField();
    wxTextCtrl* tolerance = Preview()->ToleranceField();

    type(size, "\uFF11\uFF12\uFF10");  // １２０
    EXPECT_EQ(session.Print().printSize, 120.0);
    EXPECT_EQ(size->GetValue().utf8_string(), "120");
    type(base, "\uFF11\uFF0E\uFF15");  // １．５
    EXPECT_EQ(session.Print().base, 1.5);
    type(tolerance, "\uFF10\uFF0E\uFF15");  // ０．５
    EXPECT_EQ(session.MaxErrorMetres(), 0.5);
    EXPECT_EQ(Preview()->FieldNote(), "");

    // A decimal comma is no number: red, said, and the bound before stays.
    type(tolerance, "0,2");
    EXPECT_EQ(session.MaxErrorMetres(), 0.5);
    EXPECT_TRUE(Preview()->FieldRefused(tolerance));
    EXPECT_EQ(tolerance->GetValue().utf8_string(), "0,2");
    EXPECT_EQ(Preview()->FieldNote(), "許容誤差：「0,2」は数として読めません（小数点は「.」）");
    // Beyond the limits: brought within them, and said.
    type(size, "20000");
    EXPECT_EQ(session.Print().printSize, 10000.0);
    EXPECT_EQ(size->GetValue().utf8_string(), "10000");
    EXPECT_FALSE(Preview()->FieldRefused(size));
    EXPECT_NE(Preview()->FieldNote().find(
                  "STL 印刷サイズは 0.1〜10000 mm です。20000 でなく 10000 にしました"),
              std::string::npos)
        << Preview()->FieldNote();
    // Put right: no longer red, and nothing more said of it.
    type(tolerance, "0.2");
    EXPECT_EQ(session.MaxErrorMetres(), 0.2);
    EXPECT_FALSE(Preview()->FieldRefused(tolerance));
    EXPECT_EQ(Preview()->FieldNote().find("許容誤差"), std::string::npos);
    type(size, "150");
    EXPECT_EQ(Preview()->FieldNote(), "");
}

// Sets an environment variable for a test's span.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : m_name(name) { wxSetEnv(name, value); }
    ~ScopedVariable() { wxUnsetEnv(m_name); }

  private:
    const char* m_name;
};

TEST_F(PreviewWindowTest, WithoutOpenGlTheTopViewAndFiguresStillWork) {
    const ScopedVariable noOpenGl("TARNQUIL_NO_OPENGL", "1");
    LoadMesh(120, 90);
    ASSERT_NE(Preview(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return Preview()->IsShown(); }));
    Pump(3);
    EXPECT_EQ(Preview()->Canvas(), nullptr);
    ASSERT_NE(Preview()->NoOpenGlLine(), nullptr);
    EXPECT_TRUE(Preview()->NoOpenGlLine()->IsShownOnScreen());
    EXPECT_EQ(Preview()->NoOpenGlLine()->GetLabel().utf8_string(),
              "3D 表示には OpenGL が必要です（この環境では使えません）。");
    EXPECT_TRUE(Preview()->Top()->Picture().IsOk());
    ASSERT_TRUE(WaitFor([&] { return Preview()->FiguresCurrent(); }));
    const std::vector<std::string> figures = Preview()->Figures();
    ASSERT_FALSE(figures.empty());
    EXPECT_EQ(figures[0].rfind("出力 80 × 80 点", 0), 0u) << figures[0];

    // A real drag on the top view still chooses an area, and the figures follow it.
    TopView* top = Preview()->Top();
    wxUIActionSimulator mouse;
    mouse.MouseMove(top->ClientToScreen(top->PixelOf(10.5, 10.5)));
    Pump(2);
    mouse.MouseDown();
    Pump(2);
    mouse.MouseMove(top->ClientToScreen(top->PixelOf(40.5, 30.5)));
    Pump(2);
    mouse.MouseUp();
    ASSERT_TRUE(WaitFor([&] { return dialog->Area().has_value(); }));
    EXPECT_NEAR(dialog->Area()->cols, 31, 2);
    EXPECT_NEAR(dialog->Area()->rows, 21, 2);
    ASSERT_TRUE(WaitFor([&] { return Preview()->FiguresCurrent(); }));
    EXPECT_NE(Preview()->Figures(), figures);
    EXPECT_EQ(Preview()->Figures()[0].rfind("出力 " + std::to_string(dialog->Area()->cols), 0), 0u)
        << Preview()->Figures()[0];
}

// DEM products chosen together: the figures' last line says which made the grid, by their
// tiles and the share interpolated; for a mesh file the line is not there.
TEST_F(PreviewWindowTest, TheFiguresTellTheProductsJoined) {
    DemXmlParts fine;  // 100 x 60 points over the 3rd mesh 52387400: 0.45" x 0.5"
    fine.cols = 100;
    fine.rows = 60;
    fine.tuples = LandTuples(100 * 60, 120, 0.01);
    DemXmlParts coarse;  // 500 x 300 over its 2nd mesh: cells twice as large each way
    coarse.type = "10mメッシュ（標高）";
    coarse.meshCode = "523874";
    coarse.cols = 500;
    coarse.rows = 300;
    coarse.tuples = LandTuples(500 * 300, 100, 0.001);
    const std::string laser = folder.File("FG-GML-5238-74-00-DEM5A-20161001.xml");
    const std::string contours = folder.File("FG-GML-5238-74-DEM10B-20161001.xml");
    WriteBytes(laser, DemXml(fine));
    WriteBytes(contours, DemXml(coarse));
    chooser.AnswerMany({contours, laser});
    Click(dialog, IDC_INPUT);
    ASSERT_TRUE(dialog->Grid().usable);
    ASSERT_EQ(dialog->Grid().cols, 1000);
    ASSERT_NE(Preview(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return Preview()->FiguresCurrent(); }));
    // 6000 of the 600,000 points are DEM5A's.
    EXPECT_EQ(Preview()->Figures().back(), "DEM5A 1 枚、DEM10B 1 枚（補間 99 %）");
    EXPECT_TRUE(Preview()->ProductsLine()->IsShownOnScreen());

    LoadMesh(60, 50);
    ASSERT_TRUE(WaitFor([&] { return Preview()->FiguresCurrent(); }));
    EXPECT_EQ(Preview()->Figures()[0].rfind("出力 ", 0), 0u) << Preview()->Figures()[0];
    EXPECT_EQ(Preview()->Figures().back(), "");
    EXPECT_FALSE(Preview()->ProductsLine()->IsShown()) << "the line takes no room";
}

}  // namespace
