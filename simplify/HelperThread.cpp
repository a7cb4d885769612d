#include "HelperThread.h"

namespace {

// Spins between jobs before sleeping.
constexpr int kSpins = 4000;

}  // namespace

HelperThread::HelperThread() : thread_([this] { Loop(); }) {}

HelperThread::~HelperThread() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_.store(true);
    }
    wake_.notify_one();
    thread_.join();
}

int HelperThread::Available() {
    return std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}

void HelperThread::Share(Job& job) {
    job_ = &job;
    state_.store(kOpen);
    posted_.fetch_add(1);  // after job_ and state_: the helper reads them once it sees this
    if (sleeping_.load()) {
        std::lock_guard<std::mutex> lock(mutex_);
        wake_.notify_one();
    }
    job.Run();
    // Closed unless the helper joined; then it is waited for, which is at most the part it
    // claimed last.
    int expected = kOpen;
    if (state_.compare_exchange_strong(expected, kClosed)) return;
    while (state_.load() != kLeft) {
    }
}

void HelperThread::Loop() {
    uint64_t seen = 0;
    for (;;) {
        int idle = 0;
        while (posted_.load() == seen && !quit_.load()) {
            if (++idle <= kSpins) continue;
            std::unique_lock<std::mutex> lock(mutex_);
            sleeping_.store(true);
            wake_.wait(lock, [&] { return posted_.load() != seen || quit_.load(); });
            sleeping_.store(false);
            idle = 0;
        }
        if (quit_.load()) return;
        seen = posted_.load();
        int expected = kOpen;
        if (!state_.compare_exchange_strong(expected, kJoined)) continue;  // closed already
        job_->Run();
        state_.store(kLeft);
    }
}
