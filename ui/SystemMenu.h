#pragma once

#include <string>

class wxDialog;
class wxMenu;

// The window's system menu. Where the platform has one of its own (Windows), the About item is
// appended to it and its commands reach the dialog's OnSysCommand. GTK gives an application no
// such menu, so there the dialog pops up a stand-in holding the items that matter here.

// Command number of the stand-in's close item: the platform's own close command.
constexpr int SC_CLOSE_COMMAND = 0xF060;

// Appends a separator and the item aboutText (command IDM_ABOUTBOX) to the system menu of
// dialog, when aboutText is not empty and the platform has a system menu. Returns whether the
// items were appended.
bool AppendAboutItem(wxDialog* dialog, const std::string& aboutText);

// Menu number of the stand-in's close item. SC_CLOSE_COMMAND itself lies beyond the range of
// menu numbers, and the toolkit's stock close number would bring a shortcut of its own.
constexpr int kCloseMenuItem = SC_CLOSE_COMMAND >> 4;

// The stand-in menu: the close item (kCloseMenuItem), then (when aboutText is not empty) a
// separator and the About item. The caller owns the menu.
wxMenu* CreateSystemMenuStandIn(const std::string& aboutText);
