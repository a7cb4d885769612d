// The conversion dialog's state: what it shows when it opens, the read-outs, the size edits,
// the check boxes, the keys and the system menu.
#include <memory>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "AboutDialog.h"
#include "ConverterDialog.h"
#include "Resource.h"
#include "SettingsText.h"
#include "StringTable.h"
#include "SystemMenu.h"
#include "TerrainGrid.h"
#include "UiTestSupport.h"

namespace {

// Reads the control itself, while the tests read the collected flags through BuildOutputOptions,
// so the two can be checked against each other. The cast is unchecked and the result is used at
// once: id must name a check box that exists in this dialog.
bool Checked(wxDialog* dialog, int id) {
    return static_cast<wxCheckBox*>(dialog->FindWindow(id))->GetValue();
}

// As with Checked, the cast trusts the caller: an id of another kind of control would be read as a
// slider without any error.
wxSlider* Slider(wxDialog* dialog, int id) {
    return static_cast<wxSlider*>(dialog->FindWindow(id));
}

wxTextCtrl* Edit(wxDialog* dialog, int id) {
    return static_cast<wxTextCtrl*>(dialog->FindWindow(id));
}

class ConverterDialogState : public OpenConverterDialog {
  protected:
    // Types text into size edit id and moves the focus away, as a user leaving the edit does.
    std::string Normalise(int id, const std::string& text) {
        // The edit must hold the focus first, or moving it away below would be no focus loss and
        // nothing would normalise the text. The pump lets the focus events arrive before the text
        // is replaced.
        Edit(dialog, id)->SetFocus();
        Pump(2);
        // ChangeValue, unlike SetValue, sends no text event, so a changed result comes from
        // leaving the edit and not from the text being set.
        Edit(dialog, id)->ChangeValue(wxString::FromUTF8(text));
        dialog->FindWindow(IDC_INPUT)->SetFocus();
        Pump(2);
        return Text(dialog, id);
    }

    // Loads a generated mesh file of cols x rows through the input chooser.
    void FakeGrid(int cols, int rows) {
        // The answer is laid in before the click, because the click is what makes the dialog ask
        // the chooser for a path.
        chooser.Answer(WriteTestMesh(folder, "grid.mem", cols, rows));
        Click(dialog, IDC_INPUT);
        // An ASSERT needs a function returning void and leaves only that function: after a failure
        // here the calling test still runs on, with the failure recorded.
        ASSERT_TRUE(dialog->Grid().usable);
    }

    // googletest builds a new fixture object for each test, so no test sees a mesh file through
    // another test's folder object.
    TempFolder folder;
};

TEST_F(ConverterDialogState, OpensInItsInitialState) {
    EXPECT_EQ(Text(dialog, IDC_INPUT_NAME), "");
    EXPECT_EQ(Text(dialog, IDC_TEXTURE_NAME), "");
    EXPECT_EQ(Text(dialog, IDC_OUT_COLS), "");
    EXPECT_EQ(Text(dialog, IDC_OUT_ROWS), "");
    // Whole-number read-outs are padded with blanks to three characters, so 30 shows as " 30",
    // whereas the exaggeration has one decimal and no padding.
    EXPECT_EQ(Text(dialog, IDC_INTENSITY_VALUE), "100");
    EXPECT_EQ(Text(dialog, IDC_AZIMUTH_VALUE), "180");
    EXPECT_EQ(Text(dialog, IDC_ALTITUDE_VALUE), " 30");
    EXPECT_EQ(Text(dialog, IDC_EXAGGERATION_VALUE), "1.0");
    // The exaggeration slider counts tenths: its position 10 is the factor 1.0 and its end, 100,
    // is 10.0. The azimuth stops at 359 because 360 would be the same direction as 0.
    const struct {
        int id, min, max, value;
    } sliders[] = {{IDC_LIGHT_INTENSITY, 0, 100, 100},
                   {IDC_LIGHT_AZIMUTH, 0, 359, 180},
                   {IDC_LIGHT_ALTITUDE, 0, 90, 30},
                   {IDC_EXAGGERATION, 0, 100, 10}};
    for (const auto& s : sliders) {
        EXPECT_EQ(Slider(dialog, s.id)->GetMin(), s.min) << s.id;
        EXPECT_EQ(Slider(dialog, s.id)->GetMax(), s.max) << s.id;
        EXPECT_EQ(Slider(dialog, s.id)->GetValue(), s.value) << s.id;
    }
    EXPECT_FALSE(Checked(dialog, IDC_WRITE_NORMALS));
    EXPECT_FALSE(Checked(dialog, IDC_WRITE_TEXCOORDS));
    EXPECT_FALSE(Checked(dialog, IDC_HYPSOMETRIC));
    EXPECT_TRUE(Checked(dialog, IDC_WRITE_SEA));
    EXPECT_EQ(wxWindow::FindFocus(), dialog->FindWindow(IDC_INPUT));

    const OutputOptions options = dialog->BuildOutputOptions();
    EXPECT_EQ(options.intensity, 100);
    EXPECT_EQ(options.azimuth, 180);
    EXPECT_EQ(options.altitude, 30);
    EXPECT_EQ(options.exaggeration, 1.0);
    // An edit nobody has visited is still empty and counts as 0. The lower limit of 10 comes in
    // only when the focus leaves the edit.
    EXPECT_EQ(options.outCols, 0);
    EXPECT_FALSE(options.writeNormals);
    EXPECT_FALSE(options.writeTexCoords);
    EXPECT_FALSE(options.hypsometric);
    EXPECT_TRUE(options.writeSea);
    EXPECT_EQ(options.textureName, "");
}

TEST_F(ConverterDialogState, ReadoutsFollowTheSlidersWhileDragged) {
    // The order matters to the checks at the end: each slider keeps the position of its last row,
    // so intensity ends at 0, azimuth at 42, altitude at 90 and exaggeration at 7, which is 0.7.
    const struct {
        int slider, readout, position;
        const char* shown;
    } cases[] = {
        {IDC_LIGHT_INTENSITY, IDC_INTENSITY_VALUE, 5, "  5"},
        {IDC_LIGHT_INTENSITY, IDC_INTENSITY_VALUE, 0, "  0"},
        {IDC_LIGHT_AZIMUTH, IDC_AZIMUTH_VALUE, 359, "359"},
        {IDC_LIGHT_AZIMUTH, IDC_AZIMUTH_VALUE, 42, " 42"},
        {IDC_LIGHT_ALTITUDE, IDC_ALTITUDE_VALUE, 90, " 90"},
        {IDC_EXAGGERATION, IDC_EXAGGERATION_VALUE, 0, "0.0"},
        {IDC_EXAGGERATION, IDC_EXAGGERATION_VALUE, 15, "1.5"},
        {IDC_EXAGGERATION, IDC_EXAGGERATION_VALUE, 100, "10.0"},
        {IDC_EXAGGERATION, IDC_EXAGGERATION_VALUE, 7, "0.7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        wxSlider* slider = Slider(dialog, c.slider);
        slider->SetValue(c.position);
        // A thumb still being dragged: the read-out must follow before the event returns.
        wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, c.slider, c.position, wxHORIZONTAL);
        event.SetEventObject(slider);
        // ProcessWindowEvent runs the handlers before it returns. With no Pump before the check, a
        // later repaint, which also refreshes the read-outs, cannot be what made it pass.
        slider->ProcessWindowEvent(event);
        EXPECT_EQ(Text(dialog, c.readout), c.shown);
    }
    const OutputOptions options = dialog->BuildOutputOptions();
    EXPECT_EQ(options.intensity, 0);
    EXPECT_EQ(options.azimuth, 42);
    EXPECT_EQ(options.altitude, 90);
    // 0.7 has no exact binary form, so this comparison allows for rounding; the 1.0 of the opening
    // state is exact and is compared with plain equality.
    EXPECT_DOUBLE_EQ(options.exaggeration, 0.7);
}

TEST_F(ConverterDialogState, ReadoutFollowsARealDrag) {
    wxSlider* slider = Slider(dialog, IDC_LIGHT_INTENSITY);
    const wxRect rect = slider->GetScreenRect();
    // The slider opens at its maximum, so the thumb sits at the right end; the point lies six
    // pixels inside the edge and halfway down, to land on it.
    const wxPoint thumb(rect.GetRight() - 6, rect.y + rect.height / 2);  // position 100
    wxUIActionSimulator mouse;
    mouse.MouseMove(thumb);
    Pump(2);
    mouse.MouseDown();
    Pump(2);
    // Where the middle of the control falls on the scale depends on the platform's drawing, hence
    // the loose bounds below: anything strictly between 0 and 100 will do.
    mouse.MouseMove(wxPoint(rect.x + rect.width / 2, thumb.y));
    Pump(3);
    // The button is still down: the thumb is being dragged.
    const int dragged = slider->GetValue();
    // Position and text are both taken before the release and compared only after it, so the
    // button is up again whatever the checks say.
    const std::string shownWhileDragging = Text(dialog, IDC_INTENSITY_VALUE);
    mouse.MouseUp();
    Pump(3);
    EXPECT_LT(dragged, 100);
    EXPECT_GT(dragged, 0);
    EXPECT_EQ(shownWhileDragging, FormatReadout(dragged));
    EXPECT_EQ(Text(dialog, IDC_INTENSITY_VALUE), FormatReadout(slider->GetValue()));
}

TEST_F(ConverterDialogState, TabFollowsTheTemplateOrder) {
    const int order[] = {IDC_INPUT,          IDC_OUTPUT,          IDC_EXIT,
                         IDC_TEXTURE_SET,    IDC_TEXTURE_CLEAR,   IDC_OUT_COLS,
                         IDC_OUT_ROWS,       IDC_LIGHT_INTENSITY, IDC_LIGHT_AZIMUTH,
                         IDC_LIGHT_ALTITUDE, IDC_WRITE_NORMALS,   IDC_WRITE_TEXCOORDS,
                         IDC_EXAGGERATION,   IDC_WRITE_SEA,       IDC_HYPSOMETRIC};
    // An ASSERT, since every later position is counted from this starting point and would be off
    // by the same amount.
    ASSERT_EQ(wxWindow::FindFocus(), dialog->FindWindow(IDC_INPUT));
    wxUIActionSimulator keys;
    // Starts at 1 because order[0] already has the focus: after i tabs the focus should be on
    // order[i].
    for (std::size_t i = 1; i < std::size(order); ++i) {
        keys.Char(WXK_TAB);
        Pump(2);
        const wxWindow* focus = wxWindow::FindFocus();
        // FindFocus returns null when no window of the program has the focus; 0 then stands in and
        // the check fails with a message instead of crashing.
        EXPECT_EQ(focus ? focus->GetId() : 0, order[i]) << "after " << i << " tabs";
    }
}

TEST_F(ConverterDialogState, ReadoutsCatchUpOnPaint) {
    // A slider moved without a scroll event (by the keyboard handling of another toolkit,
    // say) is read again whenever the dialog paints.
    Slider(dialog, IDC_LIGHT_ALTITUDE)->SetValue(7);
    // Refresh only marks the window as needing a repaint; Update carries out the pending repaint
    // at once.
    dialog->Refresh();
    dialog->Update();
    Pump();
    EXPECT_EQ(Text(dialog, IDC_ALTITUDE_VALUE), "  7");
}

// Both texts are compared exactly, so shown includes the leading blank that normalising puts
// before the number.
struct SizeCase {
    const char* typed;
    const char* shown;
};

TEST_F(ConverterDialogState, SizeEditsNormaliseWithoutAGrid) {
    // The number at the start is read, what follows it is dropped, and the result is held to 10 to
    // 1000: "12xy" gives 12, "2000" gives 1000 and "9" gives 10. Text without a number ends at 10,
    // as "-3" does. The twenty-digit entry must end at the upper limit, not wrap round to some
    // small or negative value.
    const SizeCase cases[] = {
        {"", " 10"},
        {"abc", " 10"},
        {"-3", " 10"},
        {"12xy", " 12"},
        {"2000", " 1000"},
        {" 999", " 999"},
        {"10", " 10"},
        {"1000", " 1000"},
        {"9", " 10"},
        {"+50", " 50"},
        {"99999999999999999999", " 1000"},
    };
    for (const int id : {IDC_OUT_COLS, IDC_OUT_ROWS}) {
        for (const SizeCase& c : cases) {
            EXPECT_EQ(Normalise(id, c.typed), c.shown) << id << " typed '" << c.typed << "'";
        }
    }
    // The last row leaves both edits at the upper limit, and the options must carry the normalised
    // number, not the digits typed.
    EXPECT_EQ(dialog->BuildOutputOptions().outCols, 1000);
    EXPECT_EQ(dialog->BuildOutputOptions().outRows, 1000);
}

TEST_F(ConverterDialogState, SizeEditsNormaliseToTheLoadedGrid) {
    // With a mesh loaded the upper limit is the mesh's own size, separately for each edit: 500
    // becomes 200 for the columns and 150 for the rows. The lower limit of 10 stays.
    FakeGrid(200, 150);
    const struct {
        int id;
        const char* typed;
        const char* shown;
    } cases[] = {
        {IDC_OUT_COLS, "500", " 200"}, {IDC_OUT_ROWS, "500", " 150"}, {IDC_OUT_COLS, "50", " 50"},
        {IDC_OUT_ROWS, "50", " 50"},   {IDC_OUT_COLS, "", " 10"},     {IDC_OUT_ROWS, "150", " 150"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Normalise(c.id, c.typed), c.shown) << c.id << " " << c.typed;
}

// A Japanese input method in its usual mode types digits, signs and blanks full-width; a size
// typed so is the same number, in the edit and in what "出力" hands over.
TEST_F(ConverterDialogState, SizeEditsReadFullWidthDigitsAsTheNumbersTheyAre) {
    // With 300 columns and 150 rows, a typed 200 fits one edit and is cut to 150 in the other, so
    // one text tests both outcomes.
    FakeGrid(300, 150);
    const struct {
        int id;
        const char* typed;
        const char* shown;
    } cases[] = {
        {IDC_OUT_COLS, "２００", " 200"}, {IDC_OUT_ROWS, "２００", " 150"},  // the grid's rows
        {IDC_OUT_ROWS, "　９９", " 99"},  // after an ideographic space
        {IDC_OUT_COLS, "－５", " 10"},    {IDC_OUT_COLS, "１２０ｘ", " 120"},
    };
    wxUIActionSimulator keys;
    for (const auto& c : cases) {
        wxTextCtrl* edit = Edit(dialog, c.id);
        edit->SetFocus();
        edit->ChangeValue("");
        // Keys go to whichever window has the focus, so typing must wait until the edit really has
        // it.
        WaitFor([&] { return wxWindow::FindFocus() == edit; });
        TypeText(c.typed);
        WaitFor([&] { return edit->GetValue() == wxString::FromUTF8(c.typed); });
        // Checked before leaving the edit, to tell keys that got lost from a number that was read
        // wrongly.
        EXPECT_EQ(edit->GetValue().utf8_string(), c.typed) << "the keys did not arrive";
        keys.Char(WXK_TAB);  // leaving the edit normalises it
        WaitFor([&] { return wxWindow::FindFocus() != edit; });
        EXPECT_EQ(Text(dialog, c.id), c.shown) << c.typed;
    }
    // The last entry for each edit counts: 120 for the columns, from the digits before the
    // full-width letter, and 99 for the rows.
    EXPECT_EQ(dialog->BuildOutputOptions().outCols, 120);
    EXPECT_EQ(dialog->BuildOutputOptions().outRows, 99);
}

// What "出力" hands the service says whether the user chose the size: the size edits differ
// from what the dialog last proposed, for the grid or for an area. Only then does a simplified
// glb or STL start from the size edits' grid rather than from every point.
TEST_F(ConverterDialogState, TheSizeCountsAsChosenWhenTheEditsDifferFromTheProposal) {
    FakeGrid(200, 150);
    EXPECT_EQ(Text(dialog, IDC_OUT_COLS), " 80");
    EXPECT_FALSE(dialog->CurrentRequest().sizeChosen) << "as proposed after the load";
    Normalise(IDC_OUT_ROWS, "120");
    EXPECT_TRUE(dialog->CurrentRequest().sizeChosen);
    EXPECT_EQ(dialog->CurrentRequest().shown.outRowsText, " 120");
    Normalise(IDC_OUT_ROWS, "80");  // back to the proposal
    EXPECT_FALSE(dialog->CurrentRequest().sizeChosen);
    // A new load proposes anew.
    Normalise(IDC_OUT_COLS, "30");
    EXPECT_TRUE(dialog->CurrentRequest().sizeChosen);
    FakeGrid(60, 40);
    EXPECT_EQ(Text(dialog, IDC_OUT_COLS), " 60");
    EXPECT_FALSE(dialog->CurrentRequest().sizeChosen);
}

TEST_F(ConverterDialogState, SmallGridWinsOverTheLowerLimit) {
    // The mesh's size is applied after the lower limit of 10: a typed 1 is raised to 10, then cut
    // to 5 for the rows. Twelve columns leave the 10 alone.
    FakeGrid(12, 5);
    EXPECT_EQ(Normalise(IDC_OUT_ROWS, "1"), " 5");
    EXPECT_EQ(Normalise(IDC_OUT_COLS, "1"), " 10");
    EXPECT_EQ(dialog->BuildOutputOptions().outRows, 5);
}

TEST_F(ConverterDialogState, SizeEditsRefuseA65thCharacter) {
    for (const int id : {IDC_OUT_COLS, IDC_OUT_ROWS}) {
        wxTextCtrl* edit = Edit(dialog, id);
        edit->SetFocus();
        // Sixty-three characters leave room for exactly one: the 8 becomes the 64th and the 9 is
        // refused.
        edit->ChangeValue(wxString(63, '7'));
        edit->SetInsertionPointEnd();
        Pump(2);
        wxUIActionSimulator keys;
        keys.Char('8');
        keys.Char('9');
        Pump(3);
        EXPECT_EQ(edit->GetValue(), wxString(63, '7') + "8") << id;
    }
}

TEST_F(ConverterDialogState, ReturnMovesTheFocusToOutputAndEndsNothing) {
    wxTextCtrl* cols = Edit(dialog, IDC_OUT_COLS);
    cols->SetFocus();
    Pump(2);
    cols->ChangeValue("2000");
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
    Pump(3);
    EXPECT_EQ(wxWindow::FindFocus(), dialog->FindWindow(IDC_OUTPUT));
    // Moving the focus away normalises the edit on this path too, so 2000 has become 1000.
    EXPECT_EQ(Text(dialog, IDC_OUT_COLS), " 1000");
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(chooser.requests.size(), 0u);  // "出力" was not pressed

    // Return on the default button "終了" does not end the dialog either.
    dialog->FindWindow(IDC_EXIT)->SetFocus();
    Pump(2);
    keys.Char(WXK_RETURN);
    Pump(3);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(wxWindow::FindFocus(), dialog->FindWindow(IDC_OUTPUT));
}

TEST_F(ConverterDialogState, EscapeEndsTheDialog) {
    SendHookKey(dialog, WXK_ESCAPE);
    Pump(2);
    EXPECT_FALSE(dialog->IsShown());
}

TEST_F(ConverterDialogState, TextureCoordinateBoxNeedsAUsableTextureName) {
    Click(dialog, IDC_WRITE_TEXCOORDS);
    // No texture has been chosen yet, so the box takes its mark back. The height-derived box is
    // refused in turn, because it needs the texture coordinates on.
    EXPECT_FALSE(Checked(dialog, IDC_WRITE_TEXCOORDS));
    Click(dialog, IDC_HYPSOMETRIC);
    EXPECT_FALSE(Checked(dialog, IDC_HYPSOMETRIC));

    // Four bytes are not enough; "地図" is four bytes in code page 932 although six in UTF-8.
    // A control character makes any name unusable.
    for (const char* name : {"/t/x.gi", "/t/地図", "/t/relief\nmap.gif", "/t/\x7Frelief.gif"}) {
        // One answer is laid in for each click on the texture button, just before it.
        chooser.Answer(std::string(name));
        Click(dialog, IDC_TEXTURE_SET);
        ASSERT_TRUE(Checked(dialog, IDC_WRITE_TEXCOORDS));  // a choice checks it regardless
        Click(dialog, IDC_WRITE_TEXCOORDS);                 // off
        Click(dialog, IDC_WRITE_TEXCOORDS);                 // on is refused
        EXPECT_FALSE(Checked(dialog, IDC_WRITE_TEXCOORDS)) << name;
        EXPECT_FALSE(dialog->BuildOutputOptions().writeTexCoords) << name;
    }
}

TEST_F(ConverterDialogState, HypsometricBoxFollowsTheTextureCoordinateBox) {
    chooser.Answer(std::string("/tex/relief.gif"));
    Click(dialog, IDC_TEXTURE_SET);
    ASSERT_TRUE(Checked(dialog, IDC_WRITE_TEXCOORDS));
    Click(dialog, IDC_HYPSOMETRIC);
    EXPECT_TRUE(Checked(dialog, IDC_HYPSOMETRIC));
    EXPECT_TRUE(dialog->BuildOutputOptions().hypsometric);
    Click(dialog, IDC_HYPSOMETRIC);
    EXPECT_FALSE(dialog->BuildOutputOptions().hypsometric);
    // Puts the mark back, so that the next part starts with both boxes checked.
    Click(dialog, IDC_HYPSOMETRIC);

    // Unchecking the texture coordinates leaves the height-derived box as it was...
    Click(dialog, IDC_WRITE_TEXCOORDS);
    EXPECT_FALSE(Checked(dialog, IDC_WRITE_TEXCOORDS));
    EXPECT_TRUE(Checked(dialog, IDC_HYPSOMETRIC));
    OutputOptions options = dialog->BuildOutputOptions();
    EXPECT_FALSE(options.writeTexCoords);
    // The option repeats its own box and is not masked by the other one: hypsometric can be true
    // while writeTexCoords is false.
    EXPECT_TRUE(options.hypsometric);
    // ...but it cannot be checked again while they are off.
    Click(dialog, IDC_HYPSOMETRIC);
    // The click before this one removed the mark, which is allowed at any time; this one tries to
    // set it again and is refused.
    Click(dialog, IDC_HYPSOMETRIC);
    EXPECT_FALSE(Checked(dialog, IDC_HYPSOMETRIC));
    EXPECT_FALSE(dialog->BuildOutputOptions().hypsometric);
}

TEST_F(ConverterDialogState, NormalsAndSeaBoxesSetTheirFlags) {
    // Normals start off and the sea starts on, so one click each gives opposite flags, and options
    // wired to the wrong box would show up.
    Click(dialog, IDC_WRITE_NORMALS);
    Click(dialog, IDC_WRITE_SEA);
    OutputOptions options = dialog->BuildOutputOptions();
    EXPECT_TRUE(options.writeNormals);
    EXPECT_FALSE(options.writeSea);
    Click(dialog, IDC_WRITE_NORMALS);
    Click(dialog, IDC_WRITE_SEA);
    options = dialog->BuildOutputOptions();
    EXPECT_FALSE(options.writeNormals);
    EXPECT_TRUE(options.writeSea);
}

TEST_F(ConverterDialogState, SystemCommandsOpenTheAboutBoxOnlyForItsNumbers) {
    AboutCounter counter;
    // The sixteen numbers that differ only in their lowest four bits are one command, so each of
    // them opens the About box. Their neighbours 0x000F and 0x0020 are tried below.
    for (unsigned int command = 0x0010; command <= 0x001F; ++command)
        dialog->OnSysCommand(command, 0);
    EXPECT_EQ(counter.aboutBoxes, 16);
    // 0x0020 and the platform's own commands (size, move, minimise, maximise, restore).
    for (const unsigned int command :
         {0x0020u, 0x000Fu, 0xF000u, 0xF010u, 0xF020u, 0xF030u, 0xF120u})
        dialog->OnSysCommand(command, 0);
    EXPECT_EQ(counter.aboutBoxes, 16);
    EXPECT_EQ(counter.otherDialogs, 0);
    EXPECT_TRUE(dialog->IsShown());

    // Comes last, since this command ends the dialog that the checks above still need.
    dialog->OnSysCommand(SC_CLOSE_COMMAND, 0);
    Pump(2);
    EXPECT_FALSE(dialog->IsShown());
}

TEST_F(ConverterDialogState, SystemMenuHoldsCloseAndAbout) {
    // The menu is attached to no window that would delete it, so the test owns it.
    std::unique_ptr<wxMenu> menu(CreateSystemMenuStandIn(LoadResourceString(IDS_ABOUTBOX)));
    // The separator counts as an item. An ASSERT, because the lookups by position below are
    // dereferenced without a null check.
    ASSERT_EQ(menu->GetMenuItemCount(), 3u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), kCloseMenuItem);
    EXPECT_TRUE(menu->FindItemByPosition(1)->IsSeparator());
    wxMenuItem* about = menu->FindItemByPosition(2);
    EXPECT_EQ(about->GetId(), IDM_ABOUTBOX);
    // GetItemLabel keeps the ampersand that marks the access key; GetItemLabelText leaves it out.
    EXPECT_EQ(about->GetItemLabel().utf8_string(), "ﾊﾞｰｼﾞｮﾝ情報(tarnquil) (&A)...");
    EXPECT_EQ(about->GetItemLabelText().utf8_string(), "ﾊﾞｰｼﾞｮﾝ情報(tarnquil) (A)...");

    // Without string 101 there is neither separator nor About item.
    std::unique_ptr<wxMenu> bare(CreateSystemMenuStandIn(""));
    ASSERT_EQ(bare->GetMenuItemCount(), 1u);
    EXPECT_EQ(bare->FindItemByPosition(0)->GetId(), kCloseMenuItem);
}

TEST_F(ConverterDialogState, ChoosingFromThePopupRunsTheSystemCommand) {
    AboutCounter counter;
    // The popup hands its choice to the dialog as a menu command.
    wxCommandEvent about(wxEVT_MENU, IDM_ABOUTBOX);
    dialog->ProcessWindowEvent(about);
    EXPECT_EQ(counter.aboutBoxes, 1);
    EXPECT_TRUE(dialog->IsShown());
    wxCommandEvent close(wxEVT_MENU, kCloseMenuItem);
    dialog->ProcessWindowEvent(close);
    Pump(2);
    // Closing goes through the same menu event as About but must not open another box.
    EXPECT_EQ(counter.aboutBoxes, 1);
    EXPECT_FALSE(dialog->IsShown());
}

// Records the labels of each menu that opens over dialog.
struct MenuWatch {
    // The handler holds a pointer to this object and is never unbound, so a watch must stay alive,
    // and at the same address, for as long as a menu can open over the dialog.
    explicit MenuWatch(wxDialog* dialog) {
        dialog->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
            std::vector<std::string> labels;
            // A menu event may carry no menu. An empty list is recorded then, so the opening is
            // still counted.
            if (wxMenu* menu = event.GetMenu())
                for (wxMenuItem* item : menu->GetMenuItems())
                    labels.push_back(item->GetItemLabel().utf8_string());
            opened.push_back(labels);
            // Skip passes the event on, so that watching does not keep other handlers from seeing
            // it.
            event.Skip();
        });
    }
    std::vector<std::vector<std::string>> opened;
};

// The stand-in's items: the system menu's close, the preview window's item, and the About box.
const std::vector<std::string> kStandInLabels{"閉じる(&C)", "プレビュー(&P)\tF2", "",
                                              "ﾊﾞｰｼﾞｮﾝ情報(tarnquil) (&A)..."};

TEST_F(ConverterDialogState, RightClickOnTheBackgroundOpensTheSystemMenu) {
    AboutCounter counter;
    MenuWatch watch(dialog);
    wxUIActionSimulator input;
    // A point of the background: left of the first group box.
    input.MouseMove(dialog->ClientToScreen(wxPoint(2, dialog->GetClientSize().y - 3)));
    Pump(2);
    // An open popup menu runs its own event loop and holds up the code that opened it, so the keys
    // that answer it have to be arranged before the right click.
    Later choose(500, [] {
        wxUIActionSimulator keys;
        keys.Char(WXK_UP);  // from the top, Up wraps round to the last item: About
        keys.Char(WXK_RETURN);
    });
    // If the menu is still open by then, Escape closes it, so a wrong choice ends in a failed
    // check rather than a test that hangs.
    Later safety(5000, [] {
        wxUIActionSimulator keys;
        keys.Char(WXK_ESCAPE);
    });
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    // Stops as soon as the About box has been counted and gives up after 100 rounds, leaving the
    // checks below to report it.
    for (int i = 0; i < 100 && counter.aboutBoxes == 0; ++i) Pump(1);
    ASSERT_EQ(watch.opened.size(), 1u);
    EXPECT_EQ(watch.opened[0], kStandInLabels);
    EXPECT_EQ(counter.aboutBoxes, 1);
    EXPECT_TRUE(dialog->IsShown());
}

TEST_F(ConverterDialogState, MenuKeysOpenTheSystemMenu) {
    const struct {
        const char* name;
        int key, modifiers;
    } keys[] = {{"Alt+Space", WXK_SPACE, wxMOD_ALT},
                {"context-menu key", WXK_WINDOWS_MENU, wxMOD_NONE},
                {"Shift+F10", WXK_F10, wxMOD_SHIFT}};
    AboutCounter counter;
    MenuWatch watch(dialog);  // bound for the dialog's lifetime: one for the whole test
    size_t opened = 0;
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        // Arranged before the key is sent, for the same reason as the choice in the right-click
        // test: the open menu has to be closed from within its own loop.
        Later dismiss(500, [] {
            wxUIActionSimulator input;
            input.Char(WXK_ESCAPE);
        });
        SendHookKey(dialog, k.key, k.modifiers);
        Pump(2);
        // The count must grow by exactly one per key: none means the key was ignored, two that it
        // was handled twice.
        ASSERT_EQ(watch.opened.size(), ++opened);
        EXPECT_EQ(watch.opened.back(), kStandInLabels);
        EXPECT_EQ(counter.aboutBoxes, 0);  // dismissed: nothing chosen
        EXPECT_TRUE(dialog->IsShown());    // and Escape closed the menu, not the dialog
    }
    // In an edit the two context keys are the edit's own.
    Edit(dialog, IDC_OUT_COLS)->SetFocus();
    Pump(2);
    SendHookKey(dialog, WXK_F10, wxMOD_SHIFT);
    SendHookKey(dialog, WXK_WINDOWS_MENU);
    Pump(2);
    // The count is still the one left by the three keys above: neither key opened the dialog's
    // menu from inside the edit.
    EXPECT_EQ(watch.opened.size(), opened);
}

TEST_F(ConverterDialogState, WindowIconsAreTheProgramIcon) {
    const wxIconBundle& icons = dialog->GetIcons();
    // Without FALLBACK_NONE the bundle may hand back an icon of another size, and a missing 16 or
    // 32 pixel icon would go unnoticed.
    EXPECT_TRUE(icons.GetIcon(wxSize(32, 32), wxIconBundle::FALLBACK_NONE).IsOk());
    EXPECT_TRUE(icons.GetIcon(wxSize(16, 16), wxIconBundle::FALLBACK_NONE).IsOk());
    const wxIcon dragIcon = dialog->OnQueryDragIcon();
    ASSERT_TRUE(dragIcon.IsOk());
    EXPECT_EQ(dragIcon.GetWidth(), 32);
    EXPECT_EQ(dragIcon.GetHeight(), 32);
}

}  // namespace
