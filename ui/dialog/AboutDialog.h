#pragma once

#include <wx/dialog.h>

// The About box (template 100): the icon, the program's version and a copyright line, and an
// "OK" button. Modal and centred over its parent; "OK", Return, Escape and the close box close
// it, and nothing else changes. F1 asks for the help of context 0x20000 + 100.
class AboutDialog : public wxDialog {
  public:
    // Builds the box over parent (the conversion dialog; may be null).
    explicit AboutDialog(wxWindow* parent = nullptr);

    // Whether the template was found and the box created.
    bool IsBuilt() const { return m_built; }

  private:
    void OnCharHook(wxKeyEvent& event);

    bool m_built = false;

    wxDECLARE_EVENT_TABLE();
};
