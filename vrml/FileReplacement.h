#pragma once

#include <string>

// A new file that takes the place of its destination only once it is complete, so that a
// failed write never leaves a truncated file there and never damages the file it was to
// replace. The bytes go to a uniquely named temporary file in the destination's folder,
// which is renamed over the destination when every byte and the close have succeeded.
class FileReplacement {
  public:
    FileReplacement() = default;
    // Removes the temporary file unless Commit succeeded.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file for path. Returns false, creating nothing, when path could
    // not be opened for writing: its folder is missing or not writable, it names a folder,
    // an existing file there is not writable, or it is a link to nowhere. A link to a file
    // is followed: the file it points to is replaced and the link stays. The new file gets
    // the permission bits of the file it replaces, or 0666 less the umask, as a plain fopen
    // would give.
    bool Open(const std::string& path);

    // The temporary file's descriptor while open, -1 otherwise.
    int fd() const { return fd_; }

    // Closes the temporary file and renames it over the destination. Returns false when the
    // close or the rename fails; the temporary file is then removed and the destination is
    // as it was.
    bool Commit();

    // Closes and removes the temporary file, if any; the destination is untouched.
    void Abandon();

  private:
    std::string destination_;
    std::string temporary_;
    int fd_ = -1;
};
