/*
 * Gathers bytes in one block and passes them to whichever destination was set: a file, a string, a
 * list of kept blocks, or none when only the count matters. A full block leads through MakeRoom to
 * Drain, which either gives the block itself away or passes its bytes to HandOn, where writing,
 * failure and progress are handled. Positions advance even after a failure, although the bytes are
 * then dropped.
 */
#include "OutputBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "FileReplacement.h"
#include "Progress.h"
#include "Workers.h"

OutputBuffer::OutputBuffer(FileReplacement& file)
    : data_(new char[kCapacity]), capacity_(kCapacity), file_(&file), workers_(WorkerCount()) {}

OutputBuffer::OutputBuffer(std::string& memory)
    : data_(new char[kCapacity]), capacity_(kCapacity), memory_(&memory), workers_(WorkerCount()) {}

// Starts without a block, so the first Reserve or Append goes through MakeRoom; workers_ stays 1.
OutputBuffer::OutputBuffer(std::vector<FilledBlock>& kept,
                           std::vector<std::unique_ptr<char[]>>& spare, std::size_t capacity)
    : kept_(&kept), spare_(&spare), blockCapacity_(std::max(capacity, kMaxReserve)) {}

OutputBuffer::OutputBuffer(CountOnly)
    : data_(new char[kCapacity]), capacity_(kCapacity), workers_(WorkerCount()) {}

void OutputBuffer::Append(std::string_view text) {
    while (!text.empty()) {
        if (used_ == capacity_) MakeRoom();
        std::size_t count = std::min(text.size(), capacity_ - used_);
        std::memcpy(data_.get() + used_, text.data(), count);
        used_ += count;
        text.remove_prefix(count);
    }
}

void OutputBuffer::AppendBlocks(std::vector<FilledBlock>& blocks) {
    if (used_ > 0) Drain();
    for (FilledBlock& block : blocks) {
        // HandOn's progress report reads drained_, so it is advanced first and the block's start
        // is kept in at.
        const uint64_t at = drained_;
        drained_ += block.size;
        HandOn(at, block.data.get(), block.size);
        block.size = 0;
    }
}

bool OutputBuffer::Flush() {
    Drain();
    return !failed_;
}

bool OutputBuffer::MoveTo(uint64_t offset) {
    Drain();
    // Remembers the farthest byte before drained_ is overwritten: after 1000 bytes, MoveTo(4) and
    // 4 more, Position() is 8 but Taken() still 1000.
    end_ = std::max(end_, drained_);
    drained_ = offset;
    if (failed_) return false;
    if (file_ != nullptr && !file_->Seek(offset)) failed_ = true;
    return !failed_;
}

void OutputBuffer::MakeRoom() {
    Drain();
    if (data_) return;
    // A keeping buffer's next block: a spare one, or a new one.
    if (!spare_->empty()) {
        data_ = std::move(spare_->back());
        spare_->pop_back();
    } else {
        data_.reset(new char[blockCapacity_]);
    }
    capacity_ = blockCapacity_;
}

void OutputBuffer::Drain() {
    if (kept_ != nullptr) {
        // The filled block is kept as it is; MakeRoom takes another when one is needed.
        if (used_ == 0) return;
        // Leaves data_ null, and the zero capacity below sends the next write to MakeRoom.
        kept_->push_back(FilledBlock{std::move(data_), used_});
        drained_ += used_;
        used_ = 0;
        capacity_ = 0;
        return;
    }
    const std::size_t left = used_;
    const uint64_t at = drained_;
    drained_ += used_;
    used_ = 0;
    HandOn(at, data_.get(), left);
}

void OutputBuffer::HandOn(uint64_t at, const char* data, std::size_t size) {
    if (failed_ || size == 0) return;
    if (memory_ != nullptr) {
        if (at == memory_->size()) {
            memory_->append(data, size);
        } else {
            // Moved back (MoveTo): over what lies there, and on past the end.
            if (memory_->size() < at + size) memory_->resize(at + size);
            // Writing 20 bytes at 90 of a 100-byte string first grows it to 110, so the copy stays
            // inside.
            std::memcpy(&(*memory_)[at], data, size);
        }
    } else if (file_ != nullptr && !file_->Write(data, size)) {
        failed_ = true;
        return;
    }
    // A report every block: a few milliseconds of any writer's work at most.
    if (progress_ != nullptr) {
        // Taking the larger of the two keeps the reported part from falling after a move back.
        const double part =
            expected_ > 0 ? static_cast<double>(std::max(end_, drained_)) / expected_ : 0.0;
        if (!progress_->Advance(std::min(part, 1.0))) failed_ = stopped_ = true;
    }
}
