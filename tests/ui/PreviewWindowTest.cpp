// The preview window beside the dialog: when it opens, the 3D view of what "出力" would write
// (not blank, following the sliders, the texture when one is set), the top view, and the
// window without OpenGL.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "ConverterDialog.h"
#include "ImageCodec.h"
#include "ModelCanvas.h"
#include "PreviewWindow.h"
#include "Resource.h"
#include "ShadedRelief.h"
#include "TopView.h"
#include "UiTestSupport.h"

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

    // The 3D view's picture once the window has shown it.
    wxImage Picture() {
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
    EXPECT_FALSE(Preview()->GetScreenRect().Intersects(dialog->GetScreenRect()));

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

}  // namespace
