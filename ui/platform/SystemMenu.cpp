#include "SystemMenu.h"

#include <memory>

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#ifdef __WXMSW__
#include <map>

#include <wx/msw/wrapwin.h>
#endif

#include "Resource.h"

wxMenu* CreateSystemMenuStandIn(const std::string& aboutText,
                                const std::vector<SystemMenuItem>& items) {
    auto* menu = new wxMenu;
    menu->Append(kCloseMenuItem, wxString::FromUTF8("閉じる(&C)"));
    for (const SystemMenuItem& item : items)
        menu->Append(static_cast<int>(item.command), wxString::FromUTF8(item.text));
    if (!aboutText.empty()) {
        menu->AppendSeparator();
        menu->Append(IDM_ABOUTBOX, wxString::FromUTF8(aboutText));
    }
    return menu;
}

#ifdef __WXMSW__

namespace {

// The dialogs whose system commands go to a handler of their own.
std::map<wxWindowMSW*, SystemCommandHandler>& SystemCommandHandlers() {
    static std::map<wxWindowMSW*, SystemCommandHandler> handlers;
    return handlers;
}

// Set while a command is on its way to the default window procedure, which must not see it
// come back here.
bool passingOn = false;

bool OnSysCommandMessage(wxWindowMSW* window, WXUINT, WXWPARAM wParam, WXLPARAM lParam) {
    if (passingOn) return false;
    const auto found = SystemCommandHandlers().find(window);
    if (found == SystemCommandHandlers().end()) return false;
    found->second(static_cast<unsigned int>(wParam), static_cast<long>(lParam));
    return true;
}

}  // namespace

void InstallSystemMenu(wxDialog* dialog, const std::string& aboutText, SystemCommandHandler handler,
                       const std::vector<SystemMenuItem>& items) {
    static const bool registered =
        wxWindow::MSWRegisterMessageHandler(WM_SYSCOMMAND, OnSysCommandMessage);
    (void)registered;
    SystemCommandHandlers()[dialog] = std::move(handler);
    dialog->Bind(wxEVT_DESTROY, [dialog](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == dialog) SystemCommandHandlers().erase(dialog);
        event.Skip();
    });
    HMENU systemMenu = ::GetSystemMenu(static_cast<HWND>(dialog->GetHWND()), FALSE);
    if (!systemMenu) return;
    for (const SystemMenuItem& item : items)
        ::AppendMenuW(systemMenu, MF_STRING, item.command, wxString::FromUTF8(item.text).wc_str());
    if (aboutText.empty()) return;
    ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, wxString::FromUTF8(aboutText).wc_str());
}

void DefaultSystemCommand(wxDialog* dialog, unsigned int command, long lParam) {
    passingOn = true;
    dialog->MSWDefWindowProc(WM_SYSCOMMAND, command, lParam);
    passingOn = false;
}

#else

namespace {

// Pops up the stand-in over dialog at position (client coordinates); a choice arrives as a
// menu command.
void PopUpStandIn(wxDialog* dialog, const std::string& aboutText,
                  const std::vector<SystemMenuItem>& items, const wxPoint& position) {
    std::unique_ptr<wxMenu> menu(CreateSystemMenuStandIn(aboutText, items));
    dialog->PopupMenu(menu.get(), position);
}

}  // namespace

void InstallSystemMenu(wxDialog* dialog, const std::string& aboutText, SystemCommandHandler handler,
                       const std::vector<SystemMenuItem>& items) {
    // The stand-in's items hand their commands on as the system menu's would.
    dialog->Bind(
        wxEVT_MENU, [handler](wxCommandEvent&) { handler(SC_CLOSE_COMMAND, 0); }, kCloseMenuItem);
    dialog->Bind(
        wxEVT_MENU, [handler](wxCommandEvent&) { handler(IDM_ABOUTBOX, 0); }, IDM_ABOUTBOX);
    for (const SystemMenuItem& item : items) {
        const unsigned int command = item.command;
        dialog->Bind(
            wxEVT_MENU, [handler, command](wxCommandEvent&) { handler(command, 0); },
            static_cast<int>(command));
    }
    // The keys are seen before the focused control, as the system menu's key would be. Alt+Space
    // often belongs to the desktop, so the keyboard's context-menu key and Shift+F10 open the
    // stand-in too, except in an edit, whose own menu (cut, copy, paste) they open.
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog, aboutText, items](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        const int modifiers = event.GetModifiers();
        const bool altSpace = key == WXK_SPACE && modifiers == wxMOD_ALT;
        const bool contextKey = (key == WXK_WINDOWS_MENU && modifiers == wxMOD_NONE) ||
                                (key == WXK_F10 && modifiers == wxMOD_SHIFT);
        if (altSpace || (contextKey && !dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()))) {
            PopUpStandIn(dialog, aboutText, items, wxPoint(0, 0));
            return;
        }
        event.Skip();
    });
    // Only clicks on the dialog's own background arrive here; the controls keep theirs.
    dialog->Bind(wxEVT_RIGHT_DOWN, [dialog, aboutText, items](wxMouseEvent& event) {
        PopUpStandIn(dialog, aboutText, items, event.GetPosition());
    });
}

void DefaultSystemCommand(wxDialog* dialog, unsigned int command, long) {
    if ((command & 0xFFF0) == SC_CLOSE_COMMAND) dialog->Close();
}

#endif
