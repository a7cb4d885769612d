#pragma once

#include <memory>

#include <wx/frame.h>

// A window that serves the conversion dialog from beside it (the help viewer): it has no owner
// among the toolkit's windows, so its keys and commands never reach the dialog; it takes the
// keyboard and the mouse while the dialog runs modally, by click and by the window manager's
// activation, and stands in front of the dialog (ModelessWindow.h); it opens beside the dialog
// at a width it can be read at; and closing it (its close box, Escape) only hides it, with its
// place and contents kept for the next ShowBeside. The toolkit owns it, as every top-level
// window.
// The height a tool window placed under or over the program's windows keeps at least, in
// pixels at 100 % (DIPs): a few lines of the help.
constexpr int kLeastHeightUnder = 300;

class ToolWindow : public wxFrame {
  public:
    // A hidden window titled title that would like size and is of use no narrower than
    // minWidth, both in pixels at 100 % (DIPs), which a display at 150 % makes half as many
    // again.
    ToolWindow(const wxString& title, const wxSize& size, int minWidth);
    ~ToolWindow() override;

    // Shows the window, serving owner's top-level window, and gives it the keyboard focus.
    // Hidden until now, it is first placed
    // beside the program's windows shown on owner's screen, all of them together, where the
    // screen holds it so at the size it has (the one asked for, or the user's since), narrowed
    // no further than minWidth (BesidePlacement.h), hiding and moving none of them; else under
    // or over them, where the screen leaves kLeastHeightUnder (DIPs) at least; else beside
    // owner's top-level window, owner stepping aside when the screen holds the two side by
    // side only so. Shown already, it keeps its
    // place and comes to the front. A minimised window is restored. owner may be null: no
    // placing then.
    void ShowBeside(wxWindow* owner);

    // The width below which the window is of no use, in pixels.
    int MinWidth() const { return m_minWidth; }

  private:
    class ClickActivation;

    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void PlaceBeside(wxTopLevelWindow* owner);

    int m_minWidth;
    std::unique_ptr<ClickActivation> m_clickActivation;

    wxDECLARE_EVENT_TABLE();
};
