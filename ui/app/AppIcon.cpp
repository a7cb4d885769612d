/*
 * Supplies the program's icon as a single image, as a bundle and, once RegisterMainFrameArt has
 * run, as a bitmap looked up by its art id.
 */
#include "AppIcon.h"

#include <wx/artprov.h>
#include <wx/bitmap.h>

#include "ProgramIcons.h"
#include "tarnquil.xpm"

const char* const kMainFrameArtId = "IDR_MAINFRAME";

wxIcon MainFrameIcon() {
    return ProgramIcons().GetIcon(wxSize(32, 32));
}

wxIconBundle MainFrameIcons() {
    return ProgramIcons();
}

namespace {

class MainFrameArtProvider : public wxArtProvider {
  protected:
    wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient&, const wxSize&) override {
        if (id == kMainFrameArtId) return wxBitmap(tarnquil_xpm);
        // An invalid bitmap makes wxArtProvider ask the next provider, so other ids keep their
        // usual images.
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
