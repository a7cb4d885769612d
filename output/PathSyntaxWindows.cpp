#include "PathSyntax.h"

std::size_t FileNameStart(std::string_view path) {
    // A ":" can only stand after a drive letter: Windows refuses it inside a name.
    const std::size_t separator = path.find_last_of("/\\:");
    return separator == std::string_view::npos ? 0 : separator + 1;
}
