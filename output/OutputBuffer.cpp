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

void OutputBuffer::Drain() {
    const char* p = data_.get();
    std::size_t left = used_;
    drained_ += used_;
    used_ = 0;
    if (failed_) return;
    if (memory_ != nullptr) {
        memory_->append(p, left);
    } else if (!file_->Write(p, left)) {
        failed_ = true;
        return;
    }
    // A report every MiB: a few milliseconds of any writer's work.
    if (progress_ != nullptr) {
        const double part = expected_ > 0 ? static_cast<double>(drained_) / expected_ : 0.0;
        if (!progress_->Advance(std::min(part, 1.0))) failed_ = stopped_ = true;
    }
}
