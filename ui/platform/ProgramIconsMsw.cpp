#include "ProgramIcons.h"

#include <wx/log.h>

wxIconBundle ProgramIcons() {
    // The named icon of tarnquil.rc, every image of its group. A program without the resource
    // gets no icon rather than the toolkit's complaint in a window.
    wxLogNull quiet;
    return wxIconBundle(wxS("tarnquil"), nullptr);
}
