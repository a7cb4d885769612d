#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A second thread for the long lists: while the caller formats one block of rows straight into
// the output, the helper formats the next block into memory, and the caller appends it in
// order. On two cores this takes nearly half off the formatting time of a large document
// (see bench/VrmlBench.cpp). One task at a time; only the creating thread calls Run and Wait.
class HelperThread {
  public:
    HelperThread();
    // Waits for a task in progress, then ends the thread.
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Whether the machine has a second core to give; without one the lists stay on the
    // calling thread.
    static bool Worthwhile();

    // Starts task on the helper. The previous task must have been waited for.
    void Run(std::function<void()> task);
    // Waits for the task started last. Returns false when it ended by an exception (the
    // memory for its text could not be had); the caller then does that work itself.
    bool Wait();

  private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> task_;
    bool pending_ = false;
    bool failed_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last, so that it starts once the members above exist
};
