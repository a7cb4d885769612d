#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FileReplacement;
class Progress;

// A block of bytes a buffer filled and kept (OutputBuffer's kept blocks, EncodeInPieces).
struct FilledBlock {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

// The stream every model writer writes to: one large buffer, filled in place by the writers and
// handed to the destination in big chunks. Writing a 136 MB VRML document through it costs
// about 130 write calls instead of millions of stream calls (about 540, one a piece, when its
// lists are encoded on several threads). The destination is a file being
// written or, for tests and measurements, a string; or, for a piece of a document encoded on
// another thread (EncodeInPieces), the blocks themselves, kept until they are appended in
// order to the document's own buffer without a copy.
class OutputBuffer {
  public:
    static constexpr std::size_t kCapacity = std::size_t{1} << 20;
    // The most a caller may Reserve at once.
    static constexpr std::size_t kMaxReserve = 4096;

    // Writes to file, which is open and stays the caller's to commit or abandon.
    explicit OutputBuffer(FileReplacement& file);
    // Appends to memory.
    explicit OutputBuffer(std::string& memory);
    // Keeps nothing, only counts (Taken): the size of a file found by encoding it, for a
    // format whose size only its encoder knows (a compressed package).
    struct CountOnly {};
    explicit OutputBuffer(CountOnly);
    // Keeps every filled block, in order, in kept; Flush keeps the last one. Blocks hold
    // capacity bytes (at least kMaxReserve) and are taken from spare while it has any.
    OutputBuffer(std::vector<FilledBlock>& kept, std::vector<std::unique_ptr<char[]>>& spare,
                 std::size_t capacity);
    // Drops anything not yet flushed: a caller that wants the bytes calls Flush.
    ~OutputBuffer() = default;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Returns where the next bytes go, with room for at least count (<= kMaxReserve) bytes;
    // the caller writes there and hands the end to Commit.
    char* Reserve(std::size_t count) {
        // "<=", not "<": a buffer that keeps its blocks starts without one, and even room
        // for nothing is then a block's.
        if (capacity_ - used_ <= count) MakeRoom();
        return data_.get() + used_;
    }
    // Takes the bytes up to end, which lies within the room Reserve returned.
    void Commit(char* end) { used_ = static_cast<std::size_t>(end - data_.get()); }

    // Appends text of any length.
    void Append(std::string_view text);

    // Appends the bytes of blocks, in order, as Append would but without copying them: the
    // bytes held so far are handed on first, then each block's. The blocks keep their memory
    // (for the caller to use again) and are left with a size of 0.
    void AppendBlocks(std::vector<FilledBlock>& blocks);

    // Reports to progress, each time bytes are handed on, the part of expectedBytes taken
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
    // Where the next byte goes, from the destination's start: Taken() unless moved back.
    uint64_t Position() const { return drained_ + used_; }

    // Hands every held byte on and moves where the next bytes go to offset bytes from the
    // destination's start, for a format whose header points at what follows it (a TIFF's
    // directory): bytes written there overwrite, beyond the end extend. Returns false when
    // this or any earlier write failed (a pipe cannot move back).
    bool MoveTo(uint64_t offset);

    // How many threads the writers may encode this buffer's document on (EncodeInPieces):
    // WorkerCount() unless set; 1 encodes everything on the writer's own thread. The bytes
    // are the same whatever the count.
    int Workers() const { return workers_; }
    void UseWorkers(int workers) { workers_ = workers < 1 ? 1 : workers; }

    // The blocks this document's pieces were encoded in (EncodeInPieces), kept with the buffer
    // so that its later pieces use the same memory again instead of taking fresh pages.
    std::vector<std::unique_ptr<char[]>>& PieceBlocks() { return pieceBlocks_; }

  private:
    // Hands the held bytes on and makes sure of a block with room for kMaxReserve bytes.
    void MakeRoom();
    void Drain();
    // Hands size bytes at data to the destination, at offset at from its start.
    void HandOn(uint64_t at, const char* data, std::size_t size);

    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;  // of data_; 0 while a keeping buffer has no block
    std::size_t used_ = 0;
    uint64_t drained_ = 0;  // where the held bytes go: the bytes handed on, unless moved
    uint64_t end_ = 0;      // the farthest byte handed on before the last move
    FileReplacement* file_ = nullptr;
    std::string* memory_ = nullptr;
    std::vector<FilledBlock>* kept_ = nullptr;
    std::vector<std::unique_ptr<char[]>>* spare_ = nullptr;
    std::size_t blockCapacity_ = 0;  // of a kept block
    std::vector<std::unique_ptr<char[]>> pieceBlocks_;
    Progress* progress_ = nullptr;
    uint64_t expected_ = 0;
    int workers_ = 1;
    bool failed_ = false;
    bool stopped_ = false;
};
