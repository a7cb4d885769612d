/*
 * Cuts a path after its last slash: "a/b.wrl" gives 2.
 */
#include "PathSyntax.h"

std::size_t FileNameStart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}
