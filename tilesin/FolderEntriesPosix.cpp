/*
 * Lists a folder through opendir and readdir and sorts each entry into folder, file or other.
 * ReadFolderEntries owns the open folder through a unique_ptr, so it is closed on each way out,
 * exceptions included. KindOf needs it still open, because it looks names up relative to its
 * descriptor.
 */
#include "FolderEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <system_error>

namespace {

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

Fault CannotRead(const std::string& path, int error) {
    return SystemFault(FaultKind::CannotRead, "cannot read",
                       std::error_code(error, std::generic_category()), path);
}

// What the entry name of the open folder is, asking the system only when the folder's
// listing does not say (a link, or a file system that leaves the type unknown).
FolderEntry::Kind KindOf(DIR* folder, const dirent& entry) {
    switch (entry.d_type) {
        case DT_DIR:
            return FolderEntry::Kind::Folder;
        case DT_REG:
            return FolderEntry::Kind::File;
        case DT_LNK:
        case DT_UNKNOWN:
            break;
        default:
            return FolderEntry::Kind::Other;
    }
    // AT_SYMLINK_NOFOLLOW describes the entry itself, so a link to a folder is not taken for a
    // folder. An entry that has vanished since it was listed becomes Other instead of failing the
    // whole listing.
    struct stat own {};
    if (::fstatat(::dirfd(folder), entry.d_name, &own, AT_SYMLINK_NOFOLLOW) != 0)
        return FolderEntry::Kind::Other;
    if (S_ISDIR(own.st_mode)) return FolderEntry::Kind::Folder;
    if (S_ISREG(own.st_mode)) return FolderEntry::Kind::File;
    if (!S_ISLNK(own.st_mode)) return FolderEntry::Kind::Other;
    struct stat target {};
    if (::fstatat(::dirfd(folder), entry.d_name, &target, 0) != 0) return FolderEntry::Kind::Other;
    return S_ISREG(target.st_mode) ? FolderEntry::Kind::File : FolderEntry::Kind::Other;
}

}  // namespace

Result<std::vector<FolderEntry>> ReadFolderEntries(const std::string& path, std::size_t most) {
    const std::unique_ptr<DIR, FolderCloser> folder(::opendir(path.c_str()));
    if (!folder) return CannotRead(path, errno);
    std::vector<FolderEntry> entries;
    for (;;) {
        // readdir returns null both at the end and on failure, and sets errno only on failure. An
        // error left by KindOf's fstatat would otherwise pass for a failed read.
        errno = 0;
        const dirent* entry = ::readdir(folder.get());
        if (entry == nullptr) {
            if (errno != 0) return CannotRead(path, errno);
            return entries;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        entries.push_back({name, KindOf(folder.get(), *entry)});
        if (entries.size() > most) return entries;
    }
}
