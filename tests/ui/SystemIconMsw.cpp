#include "SystemIcon.h"

#include <windows.h>

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/toplevel.h>

wxImage SystemIconOf(wxTopLevelWindow* window, int size) {
    // Windows keeps a large and a small icon for a window; which of them has the size asked
    // for depends on the display's scale.
    for (const WPARAM which : {ICON_BIG, ICON_SMALL}) {
        const auto handle = reinterpret_cast<HICON>(
            ::SendMessageW(static_cast<HWND>(window->GetHandle()), WM_GETICON, which, 0));
        if (handle == nullptr) continue;
        ICONINFO info{};
        if (!::GetIconInfo(handle, &info)) continue;
        BITMAP bitmap{};
        ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        if (info.hbmColor) ::DeleteObject(info.hbmColor);
        if (info.hbmMask) ::DeleteObject(info.hbmMask);
        if (bitmap.bmWidth != size || bitmap.bmHeight != size) continue;
        wxIcon icon;
        if (!icon.CreateFromHICON(::CopyIcon(handle))) continue;
        return wxBitmap(icon).ConvertToImage();
    }
    return wxImage();
}
