#pragma once

#include <cstddef>
#include <string_view>

// How the platform writes a file path: which characters end a folder's name. Each platform
// has its own implementation file; this interface is the same for all.

// Where the final component of path (the file's own name) begins: just after the last
// folder separator, or 0 when path has none. Separators are "/" on every platform; on
// Windows also "\" and the ":" after a drive letter ("C:out.wrl" names out.wrl on drive C).
std::size_t FileNameStart(std::string_view path);
