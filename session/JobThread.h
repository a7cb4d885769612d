#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "Progress.h"

// How far one job has come, and the owner's request that it stop: the one object the thread
// that runs the job and the thread that asked for it both touch, through atomics only.
class JobProgress final : public Progress {
  public:
    // On the job's thread: records fraction (0..1) for the owner to show; false once the job
    // is cancelled, which it then ends on with a Cancelled fault.
    bool Advance(double fraction) override {
        m_fraction.store(fraction, std::memory_order_relaxed);
        return !m_cancelled.load(std::memory_order_acquire);
    }

    // From any thread: asks the job to stop at its next report.
    void Cancel() { m_cancelled.store(true, std::memory_order_release); }

    bool Cancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    // The last fraction reported, 0 before the first.
    double Fraction() const { return m_fraction.load(std::memory_order_relaxed); }

  private:
    std::atomic<double> m_fraction{0.0};
    std::atomic<bool> m_cancelled{false};
};

// One background thread that runs the jobs its owner hands it, one at a time, in the order
// given, and hands each job's result back to the owner's thread.
//
// A job has a kind (a small number, below kKinds) and a generation, counted per kind. A newer
// job of a kind replaces the one of that kind still waiting (which then never runs) and asks
// the one of that kind running to stop. What a job makes comes back as a delivery, a function
// the job returns; the thread hands it to post, the function the owner gave, which must run it
// on the owner's thread (a toolkit's CallAfter). There it runs only if its job is still the
// newest of its kind and the thread has not been stopped: a result overtaken by a newer
// request is dropped unseen.
//
// Every job handed over is delivered exactly once unless a newer job of its kind overtook it or
// the thread was stopped: a cancelled job still runs, its progress saying stop from the start,
// so that the owner always hears how it ended.
//
// Threads: Run, Cancel, IsCurrent and Stop are called from the owner's thread only; the work
// runs on the job thread and shares nothing with the owner but what it was given (by value or
// as immutable shared data) and its JobProgress. post is called on the job thread.
class JobThread {
  public:
    static constexpr int kKinds = 8;

    using Delivery = std::function<void()>;
    using Work = std::function<Delivery(JobProgress& progress)>;
    using Post = std::function<void(Delivery delivery)>;

    // What Run gives back: the job's generation and its progress, to watch and to cancel.
    struct Ticket {
        uint64_t generation = 0;
        std::shared_ptr<JobProgress> progress;
    };

    explicit JobThread(Post post);
    // Stops the thread (Stop).
    ~JobThread();
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    // Hands work of kind (0 <= kind < kKinds) to the thread, behind the jobs waiting there.
    // A job of the same kind waiting is dropped; one running is cancelled. After Stop the work
    // is dropped and an empty ticket comes back.
    Ticket Run(int kind, Work work);

    // Cancels the jobs of kind waiting and running: each still runs (or goes on) with its
    // progress saying stop and is delivered as it ends.
    void Cancel(int kind);

    // Whether generation is the newest job of kind that Run handed over.
    bool IsCurrent(int kind, uint64_t generation) const;

    // Whether a job is waiting or running (the owner's deliveries may still be on their way).
    bool Busy() const;

    // Cancels every job, drops those waiting, and waits for the running one to end; no delivery
    // runs after this. Safe to call again.
    void Stop();

  private:
    struct Job {
        int kind = 0;
        uint64_t generation = 0;
        Work work;
        std::shared_ptr<JobProgress> progress;
    };
    // What the deliveries look at on the owner's thread: shared with the deliveries still in
    // the owner's queue, so that one that runs after this object is gone finds it stopped.
    struct OwnerState {
        uint64_t newest[kKinds] = {};
        bool stopped = false;
    };

    void Loop();

    Post m_post;
    std::shared_ptr<OwnerState> m_owner = std::make_shared<OwnerState>();

    mutable std::mutex m_mutex;  // guards what follows
    std::condition_variable m_wake;
    std::deque<Job> m_waiting;
    std::shared_ptr<JobProgress> m_running;  // the running job's progress; null when idle
    int m_runningKind = -1;
    bool m_stopping = false;

    std::thread m_thread;  // last: starts once everything above is in place
};
