/*
 * Shares numbered parts out through one atomic counter, so a slow part holds up only the thread
 * doing it. The calling thread runs the same loop as the threads it starts. It joins them before
 * leaving, since the loop uses the locals of ForEachPart by reference.
 */
#include "Workers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "Processors.h"

int WorkerCount() {
    const int usable = UsableProcessors();
    if (usable <= 1) return 1;
    return std::min(usable, kMaxWorkers);
}

void ForEachPart(int64_t parts, int workers, const std::function<void(int64_t part)>& work) {
    if (workers <= 1 || parts < 2) {
        for (int64_t part = 0; part < parts; ++part) work(part);
        return;
    }
    std::atomic<int64_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    std::exception_ptr error;
    auto run = [&] {
        while (!failed.load(std::memory_order_relaxed)) {
            // Each fetch_add yields a different part; the counter may run past parts, by at most
            // one per thread.
            const int64_t part = next.fetch_add(1, std::memory_order_relaxed);
            if (part >= parts) return;
            try {
                work(part);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(errorLock);
                if (!error) error = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
            }
        }
    };
    const int threads = static_cast<int>(std::min<int64_t>(workers, parts));
    std::vector<std::thread> started;
    // Reserved before any thread runs: an exception after that would destroy joinable threads and
    // end the program.
    started.reserve(static_cast<std::size_t>(threads - 1));
    for (int k = 1; k < threads; ++k) {
        try {
            started.emplace_back(run);
        } catch (...) {
            break;  // no more threads (or memory for one) to be had: those running take the rest
        }
    }
    run();
    for (std::thread& thread : started) thread.join();
    // The joins make a write to error visible here without the lock.
    if (error) std::rethrow_exception(error);
}
