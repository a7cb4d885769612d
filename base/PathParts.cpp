/*
 * Cuts a path in steps: the drive comes off the front, the last separator ends the directory, and
 * the last full stop of what remains starts the extension. The two name helpers pick from that
 * split.
 */
#include "PathParts.h"

PathParts SplitPath(std::string_view path) {
    PathParts parts;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    const std::size_t lastSeparator = path.find_last_of("/\\");
    std::string_view finalComponent = path;
    if (lastSeparator != std::string_view::npos) {
        parts.dir = std::string(path.substr(0, lastSeparator + 1));
        finalComponent = path.substr(lastSeparator + 1);
    }
    // Searching the final component alone keeps a directory's full stop out of the extension:
    // "a.b/mesh" has none.
    const std::size_t lastStop = finalComponent.rfind('.');
    if (lastStop == std::string_view::npos) {
        parts.fname = std::string(finalComponent);
    } else {
        parts.fname = std::string(finalComponent.substr(0, lastStop));
        parts.ext = std::string(finalComponent.substr(lastStop));
    }
    return parts;
}

std::string FileNameAndExtension(std::string_view path) {
    const PathParts parts = SplitPath(path);
    return parts.fname + parts.ext;
}

std::string FileNameOnly(std::string_view path) {
    return SplitPath(path).fname;
}
