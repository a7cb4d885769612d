#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Fault.h"

// The entries of one folder, read through the system's own calls: std::filesystem's iterators
// end the program when a block of theirs cannot be had, where a load must say "not enough
// memory" instead. Each platform has its own implementation file; this interface is the same
// for all.

struct FolderEntry {
    enum class Kind {
        Folder,  // a folder itself, not a link to one (a link may lead back up)
        File,    // a regular file, or a link to one
        Other,   // anything else: a link to a folder, a pipe, a device, a dangling link
    };
    std::string name;  // UTF-8, without the folder's path
    Kind kind = Kind::Other;
};

// The entries of the folder at path (UTF-8), "." and ".." left out, in the order the system
// gives them; at most most + 1 of them, so that a caller can tell a folder of more than most.
// Fault CannotRead ("cannot read: " and the system's reason, path set). Throws std::bad_alloc
// when the names cannot be held.
Result<std::vector<FolderEntry>> ReadFolderEntries(const std::string& path, std::size_t most);
