#pragma once

#include <wx/icon.h>
#include <wx/iconbndl.h>

// Icon IDR_MAINFRAME at the system's standard icon size (32 x 32).
wxIcon MainFrameIcon();

// Both images of IDR_MAINFRAME (32 x 32 and 16 x 16), for a window's large and small icon.
wxIconBundle MainFrameIcons();

// The art id under which templates name the icon (a bitmap with stock_id "IDR_MAINFRAME").
extern const char* const kMainFrameArtId;

// Makes the icon reachable by kMainFrameArtId through wxArtProvider. Safe to call again.
void RegisterMainFrameArt();
