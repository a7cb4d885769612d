// The windows at the display's scale (100 %, 125 %, 150 %: scripts/windows.sh runs these tests
// once at each, TARNQUIL_TEST_DPI saying which): the program declares per-monitor awareness,
// so the system never stretches a bitmap drawn at 96 DPI; the dialog's template units, the
// fonts and the windows' sizes grow with the scale; and no control is cut off, nor its text.
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "ConverterDialog.h"
#include "DialogTemplates.h"
#include "HelpEngine.h"
#include "PreviewWindow.h"
#include "Resource.h"
#include "ToolWindow.h"
#include "UiTestSupport.h"

namespace {

// The bytes of the manifest a program carries (its resource 1 of type RT_MANIFEST, 24, which the
// system's loader reads when it starts the program); empty when it has none.
std::string ManifestOf(const std::string& program) {
    const std::wstring path = wxString::FromUTF8(program).ToStdWstring();
    const HMODULE module = ::LoadLibraryExW(
        path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) return {};
    std::string bytes;
    if (const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const HGLOBAL loaded = ::LoadResource(module, found);
        const void* data = loaded ? ::LockResource(loaded) : nullptr;
        if (data) bytes.assign(static_cast<const char*>(data), ::SizeofResource(module, found));
    }
    ::FreeLibrary(module);
    return bytes;
}

// A setting of this process's manifest, as the system's loader read it.
std::wstring ManifestSetting(const wchar_t* space, const wchar_t* name) {
    wchar_t value[256] = {};
    SIZE_T written = 0;
    if (!::QueryActCtxSettingsW(0, nullptr, space, name, value, 255, &written)) return {};
    return value;
}

const wchar_t* const kSettings2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
const wchar_t* const kSettings2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

// The dots per inch of the display, and the scale it stands for (1.5 at 144 DPI).
unsigned SystemDpi() {
    return ::GetDpiForSystem();
}
double Scale() {
    return SystemDpi() / 96.0;
}

// The pixel height a font of points has at the display's DPI.
double PixelsOf(double points) {
    return points * SystemDpi() / 72.0;
}

TEST(HighDpi, TheProgramIsAwareOfEachMonitorsScale) {
    // The tests carry the program's manifest, byte for byte, and run with it.
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::string manifest = ManifestOf(TARNQUIL_TEST_PROGRAM);
    ASSERT_FALSE(manifest.empty());
    EXPECT_EQ(ManifestOf(wxString(self).utf8_string()), manifest);
    // Per-monitor version 2 first, per-monitor where the system knows no version 2; systems
    // before Windows 10 read the older setting, which asks the same.
    EXPECT_EQ(ManifestSetting(kSettings2016, L"dpiAwareness"), L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(ManifestSetting(kSettings2005, L"dpiAware"), L"true/pm");
    // The tests run with the program's manifest, and so at the scale the program runs at.
    EXPECT_EQ(::GetAwarenessFromDpiAwarenessContext(::GetThreadDpiAwarenessContext()),
              DPI_AWARENESS_PER_MONITOR_AWARE);
    if (const char* asked = std::getenv("TARNQUIL_TEST_DPI")) {
        EXPECT_EQ(SystemDpi(), static_cast<unsigned>(std::atoi(asked)))
            << "the setting did not take";
    }
}

// The label of a control as it is drawn (mnemonic marks left out).
wxString DrawnLabel(wxWindow* control) {
    return wxControl::RemoveMnemonics(control->GetLabel());
}

// Fails for every control below window that lies partly outside its parent's client area, or
// whose label does not fit in it beside what the control draws besides (a check box's box, a
// button's edges).
void ExpectNothingCut(wxWindow* window) {
    const int margin = static_cast<int>(std::lround(3 * Scale()));
    for (wxWindow* child : window->GetChildren()) {
        // A frame's status bar and tool bar stand beside its client area, not in it.
        if (!child->IsShown() || child->IsTopLevel() || dynamic_cast<wxStatusBar*>(child) ||
            dynamic_cast<wxToolBar*>(child))
            continue;
        const std::string name = DrawnLabel(child).utf8_string() + " (" +
                                 wxString(child->GetClassInfo()->GetClassName()).utf8_string() +
                                 ")";
        const wxRect inside(window->GetClientSize());
        EXPECT_TRUE(inside.Contains(child->GetRect())) << name << " reaches out of its parent";
        wxSize text;
        wxClientDC dc(child);
        dc.SetFont(child->GetFont());
        dc.GetMultiLineTextExtent(DrawnLabel(child), &text.x, &text.y);
        int besides = 0;
        if (dynamic_cast<wxCheckBox*>(child))
            besides = ::GetSystemMetricsForDpi(SM_CXMENUCHECK, SystemDpi()) + margin;
        else if (dynamic_cast<wxButton*>(child))
            besides = 2 * margin;
        else if (dynamic_cast<wxStaticBox*>(child))
            besides = 4 * margin;
        else if (!dynamic_cast<wxStaticText*>(child))
            text = wxSize();
        const wxSize size = child->GetSize();
        EXPECT_LE(text.x + besides, size.x) << name << ": its label is cut off at the side";
        EXPECT_LE(text.y, size.y) << name << ": its label is cut off at the foot";
        ExpectNothingCut(child);
    }
}

// The toolkit knows the display's DPI for window, and its font has the pixels of its points
// at that DPI: the window draws at the display's scale, nothing of it at 96 DPI.
void ExpectDrawnAtTheDisplaysScale(wxWindow* window, const char* what) {
    EXPECT_EQ(window->GetDPI().y, static_cast<int>(SystemDpi())) << what;
    EXPECT_NEAR(window->GetDPIScaleFactor(), Scale(), 0.01) << what;
    const wxFont font = window->GetFont();
    EXPECT_NEAR(font.GetPixelSize().y, PixelsOf(font.GetFractionalPointSize()), 1.5) << what;
}

class HighDpiWindows : public OpenConverterDialog {};

TEST_F(HighDpiWindows, TheDialogsTemplateUnitsGrowWithTheScale) {
    ExpectDrawnAtTheDisplaysScale(dialog, "the dialog");
    // The template's 9 points: a dialog unit is an eighth of the font's line, which grows with
    // the scale, and the dialog is its template in those units.
    EXPECT_NEAR(dialog->GetFont().GetPixelSize().y, PixelsOf(9), 1);
    const int line = dialog->ConvertDialogToPixels(wxSize(0, 8)).y;
    EXPECT_GE(line, PixelsOf(9) * 0.95);
    EXPECT_EQ(dialog->GetClientSize(),
              dialog->ConvertDialogToPixels(TemplateClientSize("IDD_CONVERT_DIALOG")));
    ExpectNothingCut(dialog);
}

TEST_F(HighDpiWindows, ThePreviewAndTheHelpGrowWithTheScale) {
    TempFolder folder;
    chooser.Answer(WriteTestMesh(folder, "terrain.mem", 120, 100));
    Click(dialog, IDC_INPUT);
    ASSERT_TRUE(WaitFor([&] { return dialog->Preview() && dialog->Preview()->IsShown(); }));
    HtmlHelpEngine help(TARNQUIL_TEST_HELP_BOOK);
    ASSERT_TRUE(help.ShowContext(dialog, kHelpContextBase + IDD_CONVERT_DIALOG));
    Pump(10);
    const wxRect room = wxDisplay(0u).GetClientArea();
    const struct {
        wxTopLevelWindow* window;
        const char* what;
        wxSize asked;  // in pixels at 100 %
    } windows[] = {
        {dialog->Preview(), "the preview", wxSize(420, 400)},
        {help.Viewer(), "the help", wxSize(kHelpMinWidth, 560)},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.what);
        ExpectDrawnAtTheDisplaysScale(w.window, w.what);
        // At least what it asks for, scaled, where the display has the room; the help, placed
        // in the room the dialog and the preview side by side leave (under or over them,
        // hiding neither), at least the height it keeps there, scaled too.
        const wxSize size = w.window->GetSize();
        const wxRect place = w.window->GetScreenRect();
        const bool under = w.window == help.Viewer() &&
                           !place.Intersects(dialog->GetScreenRect()) &&
                           !place.Intersects(dialog->Preview()->GetScreenRect()) &&
                           size.y < std::lround(w.asked.y * Scale());
        EXPECT_GE(size.x, std::min<int>(std::lround(w.asked.x * Scale()), room.width / 2));
        EXPECT_GE(size.y,
                  under ? std::min<int>(std::lround(kLeastHeightUnder * Scale()),
                                        std::lround(w.asked.y * Scale()))
                        : std::min<int>(std::lround(w.asked.y * Scale()), room.height * 3 / 4));
        ExpectNothingCut(w.window);
    }
    help.Viewer()->Close(true);
    Pump();
}

}  // namespace
