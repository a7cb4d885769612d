#include "AboutDialog.h"

#include "DialogTemplates.h"
#include "HelpEngine.h"
#include "Resource.h"

// No entries of its own beyond the Help key: "OK", Return, Escape and the close box are the
// base dialog's handling.
wxBEGIN_EVENT_TABLE(AboutDialog, wxDialog)
    EVT_CHAR_HOOK(AboutDialog::OnCharHook)
wxEND_EVENT_TABLE()

AboutDialog::AboutDialog(wxWindow* parent) {
    m_built = CreateDialogFromTemplate(this, parent, "IDD_ABOUTBOX");
    if (!m_built) return;
    // Return and Escape both close the box; the one button answers both.
    SetAffirmativeId(wxID_OK);
    SetEscapeId(wxID_OK);
    if (parent)
        CentreOnParent();
    else
        Centre();
}

void AboutDialog::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_F1 && event.GetModifiers() == wxMOD_NONE) {
        ShowHelp(this, kHelpContextBase + IDD_ABOUTBOX);
        return;
    }
    event.Skip();
}
