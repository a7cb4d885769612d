/*
 * Takes a tile's zoom, column and row from the end of a path, working backwards from the file
 * name. ReadTileName has three outcomes: not a tile at all, a tile's form with a refusal, or a
 * usable key. Callers must therefore test tile first, then refusal, and only then use key.
 */
#include "TileName.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The last part of path before end (which is path.size() or the place of a separator), and
// where it starts.
std::string_view LastPart(std::string_view path, std::size_t end, std::size_t& start) {
    // A start of 0 tells the caller that no separator, and so no further part, lies to the left.
    start = end;
    while (start > 0 && !IsSeparator(path[start - 1])) --start;
    return path.substr(start, end - start);
}

// The number of digits, when text is 1 to 10 of them and nothing else; -1 otherwise.
int64_t Digits(std::string_view text) {
    // Ten digits stay below 10^10, so the value cannot overflow. Leading zeros are accepted: "007"
    // is 7.
    if (text.empty() || text.size() > 10) return -1;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsTileExtension(std::string_view ext) {
    if (ext.size() != 4 || ext[0] != '.') return false;
    std::string lower;
    for (const char c : ext.substr(1))
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return lower == "png" || lower == "txt";
}

}  // namespace

TileName ReadTileName(std::string_view path) {
    TileName name;
    std::size_t start = 0;
    const std::string_view file = LastPart(path, path.size(), start);
    // Five characters are the shortest name, as in "0.png".
    if (start == 0 || file.size() < 5 || !IsTileExtension(file.substr(file.size() - 4))) {
        return name;
    }
    std::size_t xStart = 0, zStart = 0;
    // In "15/29100/12900.png" start is 9 and xStart 3; the zoom may begin the path, so zStart is
    // not tested.
    const std::string_view xPart = LastPart(path, start - 1, xStart);
    if (xStart == 0) return name;
    const std::string_view zPart = LastPart(path, xStart - 1, zStart);
    const int64_t y = Digits(file.substr(0, file.size() - 4));
    const int64_t x = Digits(xPart);
    const int64_t zoom = Digits(zPart);
    if (y < 0 || x < 0 || zoom < 0) return name;
    name.tile = true;
    // Must precede the shift below, which is undefined for a count of 64 or more.
    if (zoom > kMaxTileZoom) {
        name.refusal = "zoom " + std::to_string(zoom) + " is deeper than " +
                       std::to_string(kMaxTileZoom) + ", the deepest elevation tiles are made at";
        return name;
    }
    const int64_t side = int64_t{1} << zoom;
    if (x >= side || y >= side) {
        name.refusal = std::string(x >= side ? "column " : "row ") +
                       std::to_string(x >= side ? x : y) + " lies outside the " +
                       std::to_string(side) + " of zoom " + std::to_string(zoom);
        return name;
    }
    name.key = {static_cast<int>(zoom), x, y};
    return name;
}

std::string TileKeyText(const TileKey& key) {
    return std::to_string(key.zoom) + "/" + std::to_string(key.x) + "/" + std::to_string(key.y);
}
