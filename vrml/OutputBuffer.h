#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// The stream the VRML lists write to: one large buffer, filled in place by the formatters and
// handed to the destination in big chunks. Writing a 136 MB document through it costs about
// 130 write calls instead of millions of stream calls. The destination is a file descriptor
// or, for tests and measurements, a string.
//
// With a descriptor, a full buffer is written by a background thread while the caller fills
// a second one, so the kernel's copy into the page cache (about as long as the formatting
// itself) overlaps the formatting instead of following it. Only one thread ever calls the
// public functions.
class OutputBuffer {
  public:
    static constexpr std::size_t kCapacity = std::size_t{1} << 20;
    // The most a caller may Reserve at once.
    static constexpr std::size_t kMaxReserve = 4096;

    // Writes to the open descriptor fd, which stays the caller's to close.
    explicit OutputBuffer(int fd);
    // Appends to memory.
    explicit OutputBuffer(std::string& memory);
    // Waits for a write in progress; drops anything not yet handed over (a caller that wants
    // the bytes calls Flush).
    ~OutputBuffer();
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

    // Hands every held byte to the destination and waits until it has them. Returns false
    // when this or any earlier write failed; after a failure further bytes are dropped.
    bool Flush();
    bool Failed() const { return failed_.load(std::memory_order_relaxed); }

  private:
    void Drain();
    void WaitForWriter();
    void WriterLoop();
    void WriteAll(const char* p, std::size_t count);

    std::unique_ptr<char[]> data_;
    std::size_t used_ = 0;
    int fd_ = -1;
    std::string* memory_ = nullptr;
    std::atomic<bool> failed_{false};

    // The background write: the buffer it owns while busy, started on the first full buffer.
    std::unique_ptr<char[]> spare_;
    std::size_t spareUsed_ = 0;
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool busy_ = false;
    bool stopping_ = false;
};
