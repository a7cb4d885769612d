#pragma once

#include <cstdint>
#include <string_view>

// The exact bounds of a Japanese standard grid square ("mesh"), in whole seconds of arc.
// Tiles are placed by these rather than by the corners their documents write, which are
// rounded to 9 decimals of a degree.
struct MeshBounds {
    int64_t south;
    int64_t west;
    int64_t north;
    int64_t east;
};

// The bounds of a mesh code: 4 digits for a 1st mesh (40' x 1 degree: latitude digits x 40',
// longitude digits + 100 degrees), 6 for a 2nd mesh (5' x 7'30": two more digits 0..7), 8 for a
// 3rd mesh (30" x 45": two more digits 0..9). Blanks around the code are ignored. Returns false
// for anything else (other lengths, other characters, a 2nd-mesh digit above 7).
bool MeshCodeBounds(std::string_view code, MeshBounds& bounds);
