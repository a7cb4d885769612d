// A tool window beside the conversion dialog while that runs modally, as the program runs it:
// it takes the focus by a click and by the window manager's activation, keeps the keys typed
// into it, opens beside the dialog at a width it can be read at, and Escape hides only it.
// Clicks and keys are real input events (XTEST) to whatever the display routes them to; the
// tests run both with a window manager on the display and without one.
#include "ToolWindow.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "ConverterDialog.h"
#include "Resource.h"
#include "UiTestSupport.h"

namespace {

std::string Describe(const wxRect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
           "+" + std::to_string(r.y);
}

class ToolWindowBesideTheDialog : public testing::Test {
  protected:
    void SetUp() override {
        dialog = new ConverterDialog;
        ASSERT_TRUE(dialog->IsBuilt());
        // Not shown: a window of the toolkit's own is not a tool window until it is shown.
        tool = new ToolWindow("道具", wxSize(kWidth, 400), kMinWidth);
        field = new wxTextCtrl(tool, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(field, 0, wxEXPAND | wxALL, 8);
        tool->SetSizer(sizer);
    }
    void TearDown() override {
        tool->Destroy();
        dialog->Destroy();
        Pump(2);
    }

    // Clicks the middle of window with the real mouse.
    static void ClickOn(wxUIActionSimulator& input, wxWindow* window) {
        const wxRect r = window->GetScreenRect();
        input.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        Pump(2);
        input.MouseClick();
    }

    static constexpr int kWidth = 720;
    static constexpr int kMinWidth = 640;
    ConverterDialog* dialog = nullptr;
    ToolWindow* tool = nullptr;
    wxTextCtrl* field = nullptr;
};

TEST_F(ToolWindowBesideTheDialog, TakesTheFocusByClickAndActivationAndKeepsItsKeys) {
    bool shownActive = false, clickActivated = false, keysKept = false, activatedAgain = false,
         inFront = false, moreKeysKept = false, hiddenByEscape = false, dialogKept = false;
    std::string colsAfterTyping = "?";
    const bool ended = RunModally(dialog, [&] {
        wxUIActionSimulator input;
        tool->ShowBeside(dialog);
        shownActive = WaitFor([&] { return tool->IsActive(); });

        // The dialog in front with its columns edit focused: keys typed now would go there.
        Activate(dialog);
        dialog->FindWindow(IDC_OUT_COLS)->SetFocus();
        Pump(3);

        // A click into the tool's field activates the tool, and what is typed stays there.
        ClickOn(input, field);
        clickActivated = WaitFor([&] { return tool->IsActive(); });
        input.Text("123");
        keysKept = WaitFor([&] { return field->GetValue() == "123"; });
        colsAfterTyping = Text(dialog, IDC_OUT_COLS);

        // From the dialog back to the tool, as a task bar or Alt+Tab does it: the tool comes in
        // front of the dialog, its field still focused.
        Activate(dialog);
        Activate(tool);
        activatedAgain = tool->IsActive();
        inFront = StackedAbove(tool, dialog);
        input.Char('4');
        moreKeysKept = WaitFor([&] { return field->GetValue() == "1234"; });

        // Escape in the tool hides the tool and nothing else.
        input.Char(WXK_ESCAPE);
        hiddenByEscape = WaitFor([&] { return !tool->IsShown(); });
        Pump(5);
        dialogKept = dialog->IsShown() && dialog->IsModal();

        Activate(dialog);
        input.Char(WXK_ESCAPE);
    });
    EXPECT_TRUE(ended) << "Escape in the dialog did not end it";
    EXPECT_TRUE(shownActive) << "the shown tool window did not take the focus";
    EXPECT_TRUE(clickActivated) << "a click on the tool window did not activate it";
    EXPECT_TRUE(keysKept) << "typed into the tool: '" << field->GetValue().utf8_string() << "'";
    // Left, the empty edit may have been normalised; digits typed into it would show.
    EXPECT_TRUE(colsAfterTyping == "" || colsAfterTyping == " 10")
        << "keys typed into the tool reached the dialog: '" << colsAfterTyping << "'";
    EXPECT_TRUE(activatedAgain);
    EXPECT_TRUE(inFront) << "the dialog stays in front of the activated tool window";
    EXPECT_TRUE(moreKeysKept) << "typed into the tool: '" << field->GetValue().utf8_string() << "'";
    EXPECT_TRUE(hiddenByEscape);
    EXPECT_TRUE(dialogKept);
}

TEST_F(ToolWindowBesideTheDialog, OpensBesideTheCentredDialogAtItsWidth) {
    wxRect toolRect, dialogRect, area;
    const bool ended = RunModally(dialog, [&] {
        // The dialog stands where the program puts it: centred on the screen. A 1280-pixel
        // screen has 460 pixels beside it on either side.
        dialog->Centre();
        Pump(5);
        tool->ShowBeside(dialog);
        WaitFor([&] { return tool->IsShown() && tool->IsActive(); });
        Pump(10);
        toolRect = tool->GetScreenRect();
        dialogRect = dialog->GetScreenRect();
        area = wxDisplay(0u).GetClientArea();
        dialog->EndModal(wxID_CANCEL);
    });
    EXPECT_TRUE(ended);
    const std::string where = "tool " + Describe(toolRect) + ", dialog " + Describe(dialogRect);
    ASSERT_GE(area.width, kWidth + dialogRect.width + 8) << "the test needs a wider screen";
    EXPECT_FALSE(toolRect.Intersects(dialogRect)) << where;
    // The whole width asked for (a window manager's frame may add a border).
    EXPECT_NEAR(toolRect.width, kWidth, 4) << where;
    EXPECT_TRUE(area.Contains(toolRect)) << where;
    EXPECT_TRUE(area.Contains(dialogRect)) << where;
    // Level with the dialog.
    EXPECT_EQ(toolRect.y, dialogRect.y) << where;
}

}  // namespace
