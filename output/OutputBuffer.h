#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class FileReplacement;
class Progress;

// The stream every model writer writes to: one large buffer, filled in place by the writers and
// handed to the destination in big chunks. Writing a 136 MB VRML document through it costs
// about 130 write calls instead of millions of stream calls. The destination is a file being
// written or, for tests and measurements, a string.
class OutputBuffer {
  public:
    static constexpr std::size_t kCapacity = std::size_t{1} << 20;
    // The most a caller may Reserve at once.
    static constexpr std::size_t kMaxReserve = 4096;

    // Writes to file, which is open and stays the caller's to commit or abandon.
    explicit OutputBuffer(FileReplacement& file);
    // Appends to memory.
    explicit OutputBuffer(std::string& memory);
    // Drops anything not yet flushed: a caller that wants the bytes calls Flush.
    ~OutputBuffer() = default;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Returns where the next bytes go, with room for at least count (<= kMaxReserve) bytes;
    // the caller writes there and hands the end to Commit.
    char* Reserve(std::size_t count) {
        if (kCapacity - used_ < count) Drain();
        return data_.get() + used_;
    }
    // Takes the bytes up to end, which lies within the room Reserve returned.
    void Commit(char* end) { used_ = static_cast<std::size_t>(end - data_.get()); }

    // Appends text of any length.
    void Append(std::string_view text);

    // Reports to progress, each time the buffer is handed on, the part of expectedBytes taken
    // so far (never more than 1). When progress asks to stop, the buffer fails as a failed
    // write does (further bytes are dropped, Failed() is true, so every writer's loop ends
    // early) and Stopped() tells why. Null: no reports.
    void ReportTo(Progress* progress, uint64_t expectedBytes) {
        progress_ = progress;
        expected_ = expectedBytes;
    }

    // Hands every held byte to the destination. Returns false when this or any earlier
    // write failed; after a failure further bytes are dropped.
    bool Flush();
    bool Failed() const { return failed_; }
    // Whether the failure is the progress asking to stop.
    bool Stopped() const { return stopped_; }
    // How many bytes the destination holds so far, flushed or not: the bytes taken, or for
    // a writer that moved back (MoveTo), the end of the farthest byte written.
    uint64_t Taken() const { return std::max(end_, drained_ + used_); }

    // Hands every held byte on and moves where the next bytes go to offset bytes from the
    // destination's start, for a format whose header points at what follows it (a TIFF's
    // directory): bytes written there overwrite, beyond the end extend. Returns false when
    // this or any earlier write failed (a pipe cannot move back).
    bool MoveTo(uint64_t offset);

  private:
    void Drain();

    std::unique_ptr<char[]> data_;
    std::size_t used_ = 0;
    uint64_t drained_ = 0;  // where the held bytes go: the bytes handed on, unless moved
    uint64_t end_ = 0;      // the farthest byte handed on before the last move
    FileReplacement* file_ = nullptr;
    std::string* memory_ = nullptr;
    Progress* progress_ = nullptr;
    uint64_t expected_ = 0;
    bool failed_ = false;
    bool stopped_ = false;
};
