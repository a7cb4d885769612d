#include "AppIcon.h"

#include <wx/artprov.h>
#include <wx/bitmap.h>

#include "tarnquil.xpm"
#include "tarnquil16.xpm"

const char* const kMainFrameArtId = "IDR_MAINFRAME";

wxIcon MainFrameIcon() {
    return wxIcon(tarnquil_xpm);
}

wxIconBundle MainFrameIcons() {
    wxIconBundle icons;
    icons.AddIcon(wxIcon(tarnquil_xpm));
    icons.AddIcon(wxIcon(tarnquil16_xpm));
    return icons;
}

namespace {

class MainFrameArtProvider : public wxArtProvider {
  protected:
    wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient&, const wxSize&) override {
        if (id == kMainFrameArtId) return wxBitmap(tarnquil_xpm);
        return wxNullBitmap;
    }
};

bool artRegistered = false;

}  // namespace

void RegisterMainFrameArt() {
    if (artRegistered) return;
    // The toolkit owns providers once pushed and deletes them when it shuts down.
    wxArtProvider::Push(new MainFrameArtProvider);
    artRegistered = true;
}
