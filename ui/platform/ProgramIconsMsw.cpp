#include "ProgramIcons.h"

wxIconBundle ProgramIcons() {
    // The named icon of tarnquil.rc, every image of its group.
    return wxIconBundle(wxS("tarnquil"), nullptr);
}
