/*
 * Runs one task at a time on a second thread. Run stores the task and raises pending_, Loop takes
 * it out and executes it, and clearing pending_ releases Wait or the destructor. The flags change
 * only under mutex_, and changed_ signals in both directions.
 */
#include "HelperThread.h"

#include <sched.h>

HelperThread::HelperThread() : thread_(&HelperThread::Loop, this) {}

HelperThread::~HelperThread() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !pending_; });
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool HelperThread::Worthwhile() {
    // The cores this thread may run on (taskset, cgroups), not those of the machine.
    cpu_set_t cores;
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0) return CPU_COUNT(&cores) >= 2;
    return std::thread::hardware_concurrency() >= 2;
}

void HelperThread::Run(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = std::move(task);
        pending_ = true;
        failed_ = false;
    }
    changed_.notify_all();
}

bool HelperThread::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    return !failed_;
}

void HelperThread::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        // A pending task wins over stopping_, so the thread ends only with nothing left to run.
        if (!pending_) return;
        std::function<void()> task = std::move(task_);
        lock.unlock();
        bool failed = false;
        // An exception leaving the thread function would terminate the process, so it becomes the
        // result of Wait.
        try {
            task();
        } catch (...) {
            failed = true;
        }
        lock.lock();
        failed_ = failed;
        pending_ = false;
        changed_.notify_all();
    }
}
