#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// A second thread that shares the owner's work, a few microseconds of it at a time: the owner
// offers a job and works on it too; the helper takes part if it comes to it while the job is
// open. A job divides itself between whoever runs it (each part claimed once, through an
// atomic counter of its own), so what it computes never depends on which thread ran which
// part, nor on whether the helper took part at all.
//
// Between jobs the helper spins for a few microseconds, then sleeps until the next one: jobs
// come in bursts (the first large triangles of a simplification), and a burst's next job
// finds it awake.
class HelperThread {
  public:
    class Job {
      public:
        virtual ~Job() = default;
        // Called on the owner's thread and, at most once, on the helper's, at the same time:
        // does parts of the job until none is left.
        virtual void Run() = 0;
    };

    // Starts the thread. Throws std::system_error when it cannot be started.
    HelperThread();
    // Stops the thread and waits for it.
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Offers job to the helper and runs it on this thread; returns once neither thread runs it
    // any more. One job at a time, from the owner's thread only.
    void Share(Job& job);

    // How many threads a machine gives a simplification: 2 when it has two cores or more.
    static int Available();

  private:
    enum State : int { kOpen, kJoined, kClosed, kLeft };

    void Loop();

    std::atomic<uint64_t> posted_{0};  // jobs offered so far
    std::atomic<int> state_{kClosed};  // of the job offered last
    std::atomic<bool> quit_{false};
    std::atomic<bool> sleeping_{false};
    Job* job_ = nullptr;  // written before posted_ rises, read after
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};
