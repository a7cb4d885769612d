#pragma once

#include <wx/iconbndl.h>

// The program's icon, both images (32 x 32 and 16 x 16 pixels), as the window system takes a
// window's icons: on Windows the executable's own icon resource, whose images carry the mask
// they are drawn with (an icon made from a bitmap without one would lose every light grey
// pixel to the background), elsewhere the same images from the XPM files.
wxIconBundle ProgramIcons();
