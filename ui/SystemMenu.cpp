/*
 * Puts an About command within reach of a dialog's user, either by extending the system menu that
 * Windows gives the window or by building a popup menu that uses the same command number.
 */
#include "SystemMenu.h"

#include <wx/dialog.h>
#include <wx/menu.h>

#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif

#include "Resource.h"

bool AppendAboutItem(wxDialog* dialog, const std::string& aboutText) {
    if (aboutText.empty()) return false;
#ifdef __WXMSW__
    // FALSE asks for this window's own copy of the menu, which may be changed; TRUE would reset it
    // to the default.
    HMENU systemMenu = ::GetSystemMenu(static_cast<HWND>(dialog->GetHWND()), FALSE);
    if (!systemMenu) return false;
    ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, wxString::FromUTF8(aboutText).wc_str());
    return true;
#else
    (void)dialog;
    return false;
#endif
}

wxMenu* CreateSystemMenuStandIn(const std::string& aboutText) {
    auto* menu = new wxMenu;
    menu->Append(kCloseMenuItem, wxString::FromUTF8("閉じる(&C)"));
    if (!aboutText.empty()) {
        menu->AppendSeparator();
        menu->Append(IDM_ABOUTBOX, wxString::FromUTF8(aboutText));
    }
    return menu;
}
