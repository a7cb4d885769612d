#include "OutputBuffer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

OutputBuffer::OutputBuffer(int fd) : data_(new char[kCapacity]), fd_(fd) {}

OutputBuffer::OutputBuffer(std::string& memory) : data_(new char[kCapacity]), memory_(&memory) {}

OutputBuffer::~OutputBuffer() {
    if (writer_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        writer_.join();
    }
}

void OutputBuffer::Append(std::string_view text) {
    while (!text.empty()) {
        if (used_ == kCapacity) Drain();
        std::size_t count = std::min(text.size(), kCapacity - used_);
        std::memcpy(data_.get() + used_, text.data(), count);
        used_ += count;
        text.remove_prefix(count);
    }
}

bool OutputBuffer::Flush() {
    Drain();
    WaitForWriter();
    return !Failed();
}

void OutputBuffer::Drain() {
    const std::size_t count = used_;
    used_ = 0;
    if (count == 0 || Failed()) return;
    if (memory_ != nullptr) {
        memory_->append(data_.get(), count);
        return;
    }
    if (!writer_.joinable()) {
        // The first full buffer: from here on, write in the background.
        spare_.reset(new char[kCapacity]);
        writer_ = std::thread(&OutputBuffer::WriterLoop, this);
    }
    WaitForWriter();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(data_, spare_);
        spareUsed_ = count;
        busy_ = true;
    }
    changed_.notify_all();
}

void OutputBuffer::WaitForWriter() {
    if (!writer_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
}

void OutputBuffer::WriterLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return busy_ || stopping_; });
        if (!busy_) return;  // stopping, nothing left
        const char* p = spare_.get();
        const std::size_t count = spareUsed_;
        lock.unlock();
        WriteAll(p, count);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

void OutputBuffer::WriteAll(const char* p, std::size_t count) {
    while (count > 0) {
        ssize_t written = ::write(fd_, p, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            failed_.store(true, std::memory_order_relaxed);
            return;
        }
        p += written;
        count -= static_cast<std::size_t>(written);
    }
}
