// The About box opens over the conversion dialog and every way of closing it leaves the
// conversion dialog as it was.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/modalhook.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "AboutDialog.h"
#include "ConverterDialog.h"
#include "Resource.h"
#include "UiTestSupport.h"

namespace {

// Everything the conversion dialog shows and holds, as one comparable text.
std::string Snapshot(ConverterDialog* dialog) {
    std::string state;
    // Only direct children are visited. Each entry starts with the child's id, so a changed value
    // can be traced to its control when two snapshots differ.
    for (wxWindow* child : dialog->GetChildren()) {
        state += std::to_string(child->GetId()) + "=";
        // Text edits, check boxes and sliders give their value. Any other child is cast to
        // wxControl unchecked, so a child that is not a control must not be added to the dialog
        // without a branch here.
        if (auto* edit = dynamic_cast<wxTextCtrl*>(child))
            state += edit->GetValue().utf8_string();
        else if (auto* box = dynamic_cast<wxCheckBox*>(child))
            state += box->GetValue() ? "1" : "0";
        else if (auto* slider = dynamic_cast<wxSlider*>(child))
            state += std::to_string(slider->GetValue());
        else
            state += static_cast<wxControl*>(child)->GetLabelText().utf8_string();
        state += child->IsEnabled() ? ";" : "(disabled);";
    }
    const OutputOptions o = dialog->BuildOutputOptions();
    // The four trailing flags have no separator between them: on, off, off, on reads "1001".
    state += "|" + std::to_string(o.intensity) + "," + std::to_string(o.azimuth) + "," +
             std::to_string(o.altitude) + "," + std::to_string(o.outCols) + "," +
             std::to_string(o.outRows) + "," + std::to_string(o.exaggeration) + "," +
             o.textureName + "," + std::to_string(o.writeNormals) +
             std::to_string(o.writeTexCoords) + std::to_string(o.hypsometric) +
             std::to_string(o.writeSea);
    // A modal box disables the other windows while it runs, so a dialog left disabled afterwards
    // shows up as a difference here.
    state += dialog->IsShown() ? " shown" : " hidden";
    state += dialog->IsEnabled() ? " enabled" : " disabled";
    return state;
}

// Remembers the About box while it is shown, so the test can act on it.
class AboutWatcher : public wxModalDialogHook {
  public:
    AboutWatcher() { Register(); }
    ~AboutWatcher() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        // The cast gives null for any other dialog, so only About boxes are counted.
        about = dynamic_cast<AboutDialog*>(dialog);
        if (about) ++opened;
        return wxID_NONE;  // show it for real
    }
    // Clearing the pointer keeps a late timer from acting on a box that has closed.
    void Exit(wxDialog*) override { about = nullptr; }
    AboutDialog* about = nullptr;
    int opened = 0;
};

struct CloseWay {
    const char* name;
    void (*close)(AboutDialog* about);
};

const CloseWay kCloseWays[] = {
    {"OK", [](AboutDialog* about) { Click(about, wxID_OK); }},
    {"Escape", [](AboutDialog* about) { SendHookKey(about, WXK_ESCAPE); }},
    {"close box", [](AboutDialog* about) { about->Close(); }},
    {"Return",
     [](AboutDialog*) {
         // The simulated key goes to whichever window has the focus, not to a given dialog, which
         // is why the box is raised and events are pumped first.
         wxUIActionSimulator keys;
         keys.Char(WXK_RETURN);
     }},
};

TEST(AboutDialog, EveryWayOfClosingLeavesTheConversionDialogAsItWas) {
    ConverterDialog* dialog = new ConverterDialog;
    ShowAndActivate(dialog);
    // Some state worth keeping: a moved slider, a typed size, a toggled box.
    static_cast<wxSlider*>(dialog->FindWindow(IDC_LIGHT_AZIMUTH))->SetValue(77);
    // Setting the slider from code sends no event, so the read-outs are refreshed by hand.
    dialog->RefreshReadouts();
    static_cast<wxTextCtrl*>(dialog->FindWindow(IDC_OUT_ROWS))->ChangeValue("33");
    Click(dialog, IDC_WRITE_NORMALS);
    // Taken once for the whole loop, so a change left by one way of closing also fails the ways
    // after it.
    const std::string before = Snapshot(dialog);

    AboutWatcher watcher;
    for (const CloseWay& way : kCloseWays) {
        SCOPED_TRACE(way.name);
        wxRect aboutRect;
        bool aboutModal = false;
        bool closedInTime = true;
        // Both timers are set before the command because OnSysCommand returns only once the box
        // has closed; they fire inside its modal loop.
        Later act(400, [&] {
            ASSERT_NE(watcher.about, nullptr);
            // Read while the box is up, since the watcher forgets it on closing.
            aboutRect = watcher.about->GetScreenRect();
            aboutModal = watcher.about->IsModal();
            watcher.about->Raise();
            Pump(3);
            way.close(watcher.about);
        });
        Later safety(8000, [&] {
            closedInTime = false;
            if (watcher.about) watcher.about->EndModal(wxID_ABORT);
        });
        const int openedBefore = watcher.opened;
        dialog->OnSysCommand(IDM_ABOUTBOX, 0);
        EXPECT_TRUE(closedInTime);
        EXPECT_EQ(watcher.opened, openedBefore + 1);
        EXPECT_TRUE(aboutModal);
        Pump(2);
        EXPECT_EQ(Snapshot(dialog), before);

        // Centred over the conversion dialog.
        const wxRect owner = dialog->GetScreenRect();
        // Dividing by 2.0 keeps half pixels: a width of 301 gives 150.5.
        EXPECT_NEAR(aboutRect.x + aboutRect.width / 2.0, owner.x + owner.width / 2.0, 2.0);
        EXPECT_NEAR(aboutRect.y + aboutRect.height / 2.0, owner.y + owner.height / 2.0, 2.0);
    }
    dialog->Destroy();
    Pump(2);
}

}  // namespace
