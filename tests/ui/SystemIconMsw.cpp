#include "SystemIcon.h"

#include <windows.h>

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/toplevel.h>

wxImage SystemIconOf(wxTopLevelWindow* window, int size) {
    // Windows keeps a large and a small icon for a window, of the system's two icon sizes.
    const WPARAM which = size == ::GetSystemMetrics(SM_CXICON) ? ICON_BIG : ICON_SMALL;
    const auto handle = reinterpret_cast<HICON>(
        ::SendMessageW(static_cast<HWND>(window->GetHandle()), WM_GETICON, which, 0));
    if (handle == nullptr) return wxImage();
    ICONINFO info{};
    if (!::GetIconInfo(handle, &info)) return wxImage();
    BITMAP colour{};
    ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof colour, &colour);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    if (colour.bmWidth != size || colour.bmHeight != size) return wxImage();
    wxIcon icon;
    if (!icon.CreateFromHICON(::CopyIcon(handle))) return wxImage();
    return wxBitmap(icon).ConvertToImage();
}
