#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "Fault.h"
#include "Progress.h"

// One input of a load, opened once: the stream and the first bytes read from it, which
// identifying the input looks at and its reader then takes before the rest. A regular file
// can be read again from its start (a DEM load reads it in two passes) through the same
// handle; a pipe or a device is read once, front to back. A folder opens too, without a
// stream, so that a reader of folders can claim one.

// How many first bytes an input's head holds (fewer only when the input is shorter): enough
// for every signature a reader family looks for, and the first member's name of a zip.
inline constexpr std::size_t kHeadBytes = 1024;

// The largest input read whole into memory: 2 GiB.
inline constexpr std::size_t kMaxInputBytes = std::size_t{2} << 30;

// What identifying an input looks at.
struct InputHead {
    std::string_view path;
    std::string_view bytes;  // its first bytes, at most kHeadBytes; empty for a folder
    bool folder = false;
};

class OpenedInput {
  public:
    // Opens path for reading and reads its head. Faults, naming path: "cannot open: " and the
    // system's reason (CannotOpen), "cannot read: " and the system's reason (CannotRead).
    static Result<OpenedInput> Open(const std::string& path);

    const std::string& Path() const { return path_; }
    InputHead Head() const { return {path_, head_, folder_}; }
    bool Folder() const { return folder_; }

    // Whether the input can be read again from its first byte (a regular file).
    bool ReadAgain() const { return readAgain_; }

    // The regular file's size in bytes as it was opened; 0 for anything else.
    uint64_t Size() const { return size_; }

    // The stream, positioned after the head (null for a folder or once closed).
    std::FILE* Stream() const { return file_.get(); }

    // Moves the head out: the caller then reads the stream on from there.
    std::string TakeHead() { return std::move(head_); }

    // Reads up to count more bytes of the stream onto the end of bytes (fewer only at its
    // end). Fails as CannotRead.
    Fault ReadMore(std::string& bytes, std::size_t count);

    // Reads the rest of the stream onto the end of bytes (which holds what was read of it
    // before), reporting to progress the part of Size() read (a pipe reports 0 after every
    // MB, so that a slow one still hears a request to stop). Faults: CannotRead, TooLarge
    // ("larger than " and kMaxInputBytes in words), Cancelled when progress asked to stop.
    Fault ReadRest(std::string& bytes, Progress& progress);

    // Goes back to the first byte of a regular file for another pass, opening it again first
    // when it was closed (a fault then as Open's). The head is not read again. A pipe or a
    // device cannot go back (CannotRead).
    Fault Rewind();

    // Closes the stream: a regular file opens again on Rewind (a load of many inputs closes
    // those it has looked at, DemLoad.h); a pipe or a device is done with.
    void Close();

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::string path_;
    std::unique_ptr<std::FILE, Closer> file_;
    std::string head_;
    bool folder_ = false;
    bool readAgain_ = false;
    uint64_t size_ = 0;
};
