#pragma once

#include <string>
#include <string_view>

// The four parts of a path, split as the C run-time's _splitpath splits one. Both fronts split
// the same way on every system, at "/", "\\" and a drive's ":": a texture name is written into
// the model, so it must come out the same whichever system wrote the file, and the dialog and
// tarnquil-convert must agree on it.
struct PathParts {
    std::string drive;  // "C:" when the second character is a colon, else empty
    std::string dir;    // everything up to and including the last '/' or '\\'
    std::string fname;  // the final component without its extension
    std::string ext;    // the final component from its last full stop on, or empty
};

// Splits path (UTF-8). Separators and full stops are single bytes below 0x80, and no byte of
// a multi-byte UTF-8 character is, so every character stays whole in the part it belongs to.
// An empty path gives four empty parts; a final component that starts with its only full stop
// (".wrl") has an empty file name.
PathParts SplitPath(std::string_view path);

// The file name and extension of path: its final component.
std::string FileNameAndExtension(std::string_view path);

// The file name of path without its extension.
std::string FileNameOnly(std::string_view path);
