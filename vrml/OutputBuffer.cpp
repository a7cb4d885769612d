/*
 * Gathers bytes in one block and passes them to a descriptor or a string when room runs out or on
 * Flush. The first write error stays in failed_, and later bytes are discarded.
 */
#include "OutputBuffer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

OutputBuffer::OutputBuffer(int fd) : data_(new char[kCapacity]), fd_(fd) {}

OutputBuffer::OutputBuffer(std::string& memory) : data_(new char[kCapacity]), memory_(&memory) {}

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
    return !failed_;
}

void OutputBuffer::Drain() {
    const char* p = data_.get();
    std::size_t left = used_;
    // Emptied even after a failure, since Append relies on Drain making room to finish its loop.
    used_ = 0;
    if (failed_) return;
    if (memory_ != nullptr) {
        memory_->append(p, left);
        return;
    }
    while (left > 0) {
        ssize_t written = ::write(fd_, p, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            return;
        }
        // write may take only part of the bytes; the loop continues with the rest.
        p += written;
        left -= static_cast<std::size_t>(written);
    }
}
