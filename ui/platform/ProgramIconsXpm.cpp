/*
 * Builds the icon bundle from XPM arrays compiled in, so no image file is read at run time.
 */
#include "ProgramIcons.h"

#include <wx/icon.h>

#include "tarnquil.xpm"
#include "tarnquil16.xpm"

wxIconBundle ProgramIcons() {
    wxIconBundle icons;
    icons.AddIcon(wxIcon(tarnquil_xpm));
    icons.AddIcon(wxIcon(tarnquil16_xpm));
    return icons;
}
