#pragma once

#include <wx/image.h>

class wxTopLevelWindow;

// The icon of size x size pixels that the window system holds for window, as a person sees it
// in the window's frame and the task bar: the window manager's _NET_WM_ICON under X, the
// title bar's icon (WM_GETICON) on Windows. An invalid image when it holds none of that size.
wxImage SystemIconOf(wxTopLevelWindow* window, int size);
