#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "OutputBuffer.h"

// The web page: one self-contained HTML file that shows a glb with a viewer of its own (the
// page's script, WebGL 2), needing nothing else, no network and no server: it opens by double
// click and can be published as it is.

// How the page shows its model: the light as the preview has it, or none (lit from the eye).
struct PageLook {
    bool light = false;
    // The direction the light travels in the glb's frame (east +x, up +y, south +z), and its
    // level, 0 to 1 (the intensity's percent over 100).
    double travel[3] = {0.0, -1.0, 0.0};
    double level = 0.0;
};

// What the page says: its title (the tab's and the heading's), the attribution of the data
// ("出典：国土地理院 基盤地図情報"; empty: none) and the program that made it. UTF-8.
struct PageText {
    std::string title;
    std::string attribution;
    std::string application;
};

// Encodes the page into out: the page's template (PageTemplate.html, carried by the program)
// with text escaped for HTML, look as a small JSON object, and glb (a binary glTF file's bytes)
// base64 encoded in one line of the page. A write that fails (out.Failed()) ends early.
void WritePage(OutputBuffer& out, const PageText& text, const PageLook& look, std::string_view glb);

// The size in bytes of the page WritePage writes for a glb of glbBytes bytes.
uint64_t PageBytes(const PageText& text, const PageLook& look, uint64_t glbBytes);
