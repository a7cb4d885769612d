#pragma once

#include <functional>
#include <string>
#include <vector>

class wxDialog;
class wxMenu;

// The window's system menu. Where the platform has one of its own (Windows), the About item is
// appended to it and the window's system commands reach the dialog. GTK gives an application
// no such menu, so there the dialog pops up a stand-in holding the items that matter here.
// Everything that differs between the two lives behind the functions below.

// Command number of the stand-in's close item: the platform's own close command.
constexpr int SC_CLOSE_COMMAND = 0xF060;

// Menu number of the stand-in's close item. SC_CLOSE_COMMAND itself lies beyond the range of
// menu numbers, and the toolkit's stock close number would bring a shortcut of its own.
constexpr int kCloseMenuItem = SC_CLOSE_COMMAND >> 4;

// Receives a system command: its number as the platform gives it (IDM_ABOUTBOX for the About
// item, SC_CLOSE_COMMAND for the close item) and the message's other parameter (0 from the
// stand-in).
using SystemCommandHandler = std::function<void(unsigned int command, long lParam)>;

// An item of the program's own in the system menu: its command number (low four bits clear,
// below 0xF000, as the platform's system commands require) and its text.
struct SystemMenuItem {
    unsigned int command;
    std::string text;
};

// Gives dialog its system menu and sends the menu's commands to handler for the dialog's
// lifetime. The items follow the platform's own items (the last of them the close item); when
// aboutText is not empty the menu then ends with a separator and the About item (command
// IDM_ABOUTBOX) showing aboutText. On Windows the items go into the window's own menu and
// every system command of the window reaches handler. Elsewhere the stand-in
// (CreateSystemMenuStandIn) pops up at the dialog's top left corner with Alt+Space, and with the
// keyboard's context-menu key or Shift+F10 unless an edit has the focus; and with a right click
// on the dialog's background at the pointer.
void InstallSystemMenu(wxDialog* dialog, const std::string& aboutText, SystemCommandHandler handler,
                       const std::vector<SystemMenuItem>& items = {});

// The platform's own handling of a system command that the dialog leaves alone: on Windows the
// default window procedure; elsewhere SC_CLOSE_COMMAND (low four bits ignored) asks dialog to
// close and every other command does nothing.
void DefaultSystemCommand(wxDialog* dialog, unsigned int command, long lParam);

// The stand-in menu: the close item (kCloseMenuItem), the items (each under its command
// number), then (when aboutText is not empty) a separator and the About item. The caller owns
// the menu.
wxMenu* CreateSystemMenuStandIn(const std::string& aboutText,
                                const std::vector<SystemMenuItem>& items = {});
