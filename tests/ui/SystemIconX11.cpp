/*
 * Finds the window's X id by its title, has xprop print the icon property of that id, and turns
 * the printed numbers back into pixels. The first image whose width and height both equal the
 * requested size is returned; a failure at any step gives an invalid wxImage. The title must match
 * exactly one X window, since the id comes from nothing else.
 */
#include "SystemIcon.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "UiTestSupport.h"

namespace {

// The numbers xprop prints for a property of 32-bit cardinals ("NAME = 32, 32, 4278190080, ...").
std::vector<uint32_t> Cardinals(const std::string& line) {
    std::vector<uint32_t> numbers;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return numbers;
    const char* p = line.data() + equals + 1;
    const char* end = line.data() + line.size();
    while (p < end) {
        while (p < end && (*p == ' ' || *p == ',')) ++p;
        uint32_t value = 0;
        const std::from_chars_result read = std::from_chars(p, end, value);
        // Stops at the end of the text or at anything that is not a number fitting 32 bits,
        // keeping the numbers read so far.
        if (read.ec != std::errc()) break;
        numbers.push_back(value);
        p = read.ptr;
    }
    return numbers;
}

}  // namespace

wxImage SystemIconOf(wxTopLevelWindow* window, int size) {
    // The X server learns of a window's title a little after the toolkit sets it.
    std::vector<std::string> ids;
    // No match and several matches are both retried, with a Pump between attempts.
    for (int attempt = 0; attempt < 30 && ids.size() != 1; ++attempt) {
        if (attempt > 0) Pump(10);
        ids = XWindowsTitled(window->GetTitle().utf8_string());
    }
    if (ids.size() != 1) return wxImage();
    wxArrayString output;
    wxArrayString errors;
    const wxString command = "xprop -notype -id " + ids[0] + " 32c _NET_WM_ICON";
    if (wxExecute(command, output, errors, wxEXEC_SYNC | wxEXEC_NOEVENTS) != 0 || output.empty())
        return wxImage();
    // Images one after the other: width, height, then width x height pixels, ARGB in rows.
    const std::vector<uint32_t> numbers = Cardinals(output[0].utf8_string());
    for (std::size_t at = 0; at + 2 <= numbers.size();) {
        const uint32_t width = numbers[at];
        const uint32_t height = numbers[at + 1];
        // Widened before multiplying, so the product does not wrap at 32 bits.
        const std::size_t pixels = std::size_t{width} * height;
        // A truncated image ends the search before its pixels are read.
        if (at + 2 + pixels > numbers.size()) break;
        if (width == static_cast<uint32_t>(size) && height == static_cast<uint32_t>(size)) {
            wxImage image(size, size);
            image.InitAlpha();
            for (std::size_t k = 0; k < pixels; ++k) {
                const uint32_t argb = numbers[at + 2 + k];
                const int x = static_cast<int>(k % width);
                const int y = static_cast<int>(k / width);
                image.SetRGB(x, y, (argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff);
                // For example, 4278190080 is 0xFF000000: alpha 255, black.
                image.SetAlpha(x, y, static_cast<unsigned char>(argb >> 24));
            }
            return image;
        }
        // A 16 x 16 image takes 258 numbers.
        at += 2 + pixels;
    }
    return wxImage();
}
