#include "OutputBuffer.h"

#include <algorithm>
#include <cstring>

#include "FileReplacement.h"
#include "Progress.h"

OutputBuffer::OutputBuffer(FileReplacement& file) : data_(new char[kCapacity]), file_(&file) {}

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

bool OutputBuffer::MoveTo(uint64_t offset) {
    Drain();
    end_ = std::max(end_, drained_);
    drained_ = offset;
    if (failed_) return false;
    if (file_ != nullptr && !file_->Seek(offset)) failed_ = true;
    return !failed_;
}

void OutputBuffer::Drain() {
    const char* p = data_.get();
    std::size_t left = used_;
    const uint64_t at = drained_;
    drained_ += used_;
    used_ = 0;
    if (failed_) return;
    if (memory_ != nullptr) {
        if (at == memory_->size()) {
            memory_->append(p, left);
        } else {
            // Moved back (MoveTo): over what lies there, and on past the end.
            if (memory_->size() < at + left) memory_->resize(at + left);
            std::memcpy(memory_->data() + at, p, left);
        }
    } else if (!file_->Write(p, left)) {
        failed_ = true;
        return;
    }
    // A report every MiB: a few milliseconds of any writer's work.
    if (progress_ != nullptr) {
        const double part =
            expected_ > 0 ? static_cast<double>(std::max(end_, drained_)) / expected_ : 0.0;
        if (!progress_->Advance(std::min(part, 1.0))) failed_ = stopped_ = true;
    }
}
