#pragma once

#include <cstdint>
#include <string>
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

// Why code is not a mesh code as MeshCodeBounds takes them, in words that follow "is not a
// mesh code: ": "it has no digits", "its 5th character is not a digit", "it has 7 digits,
// where a mesh code has 4, 6 or 8", "its 5th digit is 8, where a 2nd mesh's two digits run
// from 0 to 7" (positions counted from the first character after leading blanks); empty when
// it is one. The code's own characters are never in the words.
std::string MeshCodeProblem(std::string_view code);
