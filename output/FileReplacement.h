#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

// A new file that takes the place of its destination only once it is complete, so that a
// failed write never leaves a truncated file there and never damages the file it was to
// replace. The bytes go to a uniquely named temporary file in the destination's folder,
// which is renamed over the destination when every byte and the close have succeeded. A
// temporary file is removed when the process is ended by an interrupt, termination or
// hang-up signal meanwhile (where those are not ignored or handled elsewhere).
//
// A destination that exists and is neither a regular file nor a folder (a pipe, a device
// such as the null device, or a link to one) is never replaced: the bytes are written into it
// directly, as a shell redirection would.
//
// Each platform has its own implementation file; this interface is the same for all.
class FileReplacement {
  public:
    FileReplacement() = default;
    // Removes the temporary file unless Commit succeeded.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file for path (or opens a special destination). Returns false,
    // creating nothing, when path could not be opened for writing: its folder is missing or
    // not writable, it names a folder, an existing file there is not writable, or it is a
    // link to nowhere; Error then says why. A link to a file is followed: the file it points
    // to is replaced and the link stays. The new file gets the permission bits of the file it
    // replaces, or those a plain create gives (0666 less the umask). A destination name as
    // long as the folder allows works: the temporary name is shortened to fit.
    bool Open(const std::string& path);

    // Appends size bytes. Returns false when the system refused them (Error says why); the
    // caller then abandons the file.
    bool Write(const char* data, std::size_t size);

    // Moves where the next Write goes to offset bytes from the file's start; writing there
    // overwrites what lies there, and beyond the end extends the file. Returns false when the
    // system refused (a pipe cannot move; Error says why).
    bool Seek(uint64_t offset);

    // Closes the temporary file and renames it over the destination. Returns false when the
    // close or the rename fails; the temporary file is then removed, the destination is as it
    // was and Error says why. For a special destination, only closes it.
    bool Commit();

    // Closes and removes the temporary file, if any; the destination is untouched.
    void Abandon();

    // The system's reason for the last failure of Open, Write or Commit; empty otherwise.
    std::error_code Error() const { return error_; }

  private:
    // The paths in the form the platform's calls take them (UTF-8 on POSIX; on Windows the
    // UTF-16 units' bytes); temporary_ is empty while writing into a special destination.
    std::string destination_;
    std::string temporary_;
    std::intptr_t handle_ = -1;  // the platform's handle of the open file; -1 when closed
    int guard_ = -1;             // the platform's record of the temporary for signals
    // Where the platform writes a replacement back as it goes: whether it does for this
    // file, the bytes written and those whose writing back has been started.
    bool writeBack_ = false;
    uint64_t written_ = 0;
    uint64_t writtenBack_ = 0;
    std::error_code error_;
};
