// The thread beside the windows: where the work and the deliveries run, which results reach the
// owner, how a newer job stops an older one, and that stopping never hangs nor leaves a
// delivery to run afterwards.
#include "JobThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "OwnerQueue.h"

namespace {

using namespace std::chrono_literals;

constexpr int kLoad = 0;
constexpr int kPlan = 1;

// Holds a job until the test opens it.
class Gate {
  public:
    void Open() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    // Waits until open, at most five seconds; returns whether it opened.
    bool Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [this] { return m_open; });
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Work that goes on until its progress says stop (at most five seconds); says whether it was
// told to stop through stopped, and that it started through started.
JobThread::Work UntilStopped(
    Gate& started, std::atomic<bool>& stopped, std::function<void()> delivery = [] {}) {
    return [&started, &stopped, delivery](JobProgress& progress) -> JobThread::Delivery {
        started.Open();
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (progress.Advance(0.5) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        stopped = !progress.Advance(1.0);
        return delivery;
    };
}

TEST(JobThread, WorkRunsBesideTheOwnerAndItsResultIsDeliveredOnTheOwnersThread) {
    OwnerQueue owner;
    JobThread jobs(owner.Poster());
    const std::thread::id here = std::this_thread::get_id();
    std::thread::id workedOn;
    std::thread::id deliveredOn;
    std::vector<int> result;
    jobs.Run(kPlan, [&](JobProgress&) -> JobThread::Delivery {
        workedOn = std::this_thread::get_id();
        // Made on the job thread and handed over whole in the delivery.
        std::vector<int> made(1000);
        for (int k = 0; k < 1000; ++k) made[static_cast<std::size_t>(k)] = k * k;
        return [&, made = std::move(made)]() mutable {
            deliveredOn = std::this_thread::get_id();
            result = std::move(made);
        };
    });
    ASSERT_TRUE(owner.RunUntil([&] { return result.size() == 1000; }));
    EXPECT_NE(workedOn, here);
    EXPECT_EQ(deliveredOn, here);
    EXPECT_EQ(result[999], 999 * 999);
}

TEST(JobThread, ANewerJobOfAKindStopsTheRunningOneWhoseResultIsDropped) {
    OwnerQueue owner;
    JobThread jobs(owner.Poster());
    Gate started;
    std::atomic<bool> stopped{false};
    std::vector<std::string> delivered;
    const JobThread::Ticket first =
        jobs.Run(kPlan, UntilStopped(started, stopped, [&] { delivered.push_back("first"); }));
    ASSERT_TRUE(started.Wait());
    const auto asked = std::chrono::steady_clock::now();
    const JobThread::Ticket second = jobs.Run(kPlan, [&](JobProgress&) -> JobThread::Delivery {
        return [&] { delivered.push_back("second"); };
    });
    EXPECT_TRUE(first.progress->Cancelled());
    EXPECT_FALSE(second.progress->Cancelled());
    EXPECT_EQ(second.generation, first.generation + 1);
    EXPECT_FALSE(jobs.IsCurrent(kPlan, first.generation));
    EXPECT_TRUE(jobs.IsCurrent(kPlan, second.generation));
    ASSERT_TRUE(owner.RunUntil([&] { return !delivered.empty(); }));
    // The first was stopped, not waited for, and what it made never reached the owner.
    EXPECT_TRUE(stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    owner.RunUntil([&] { return !jobs.Busy() && owner.Waiting() == 0; });
    EXPECT_EQ(delivered, std::vector<std::string>{"second"});
}

TEST(JobThread, AWaitingJobIsReplacedByANewerOneOfItsKindAndOthersKeepTheirTurn) {
    OwnerQueue owner;
    JobThread jobs(owner.Poster());
    Gate hold;
    Gate holding;
    std::vector<std::string> ran;  // written on the job thread, read once it is idle
    std::vector<std::string> delivered;
    const auto job = [&](const std::string& name) {
        return [&, name](JobProgress&) -> JobThread::Delivery {
            ran.push_back(name);
            return [&, name] { delivered.push_back(name); };
        };
    };
    // A load holds the thread while the others queue behind it.
    jobs.Run(kLoad, [&](JobProgress&) -> JobThread::Delivery {
        holding.Open();
        hold.Wait();
        ran.push_back("load");
        return [&] { delivered.push_back("load"); };
    });
    ASSERT_TRUE(holding.Wait());
    jobs.Run(kPlan, job("plan 1"));
    jobs.Run(2, job("view"));
    jobs.Run(kPlan, job("plan 2"));
    hold.Open();
    ASSERT_TRUE(owner.RunUntil([&] { return delivered.size() == 3; }));
    owner.RunUntil([&] { return !jobs.Busy() && owner.Waiting() == 0; });
    // The load was not stopped by jobs of other kinds; the first plan never ran; the newer plan
    // went behind the view, which was asked for before it.
    const std::vector<std::string> order{"load", "view", "plan 2"};
    EXPECT_EQ(ran, order);
    EXPECT_EQ(delivered, order);
}

TEST(JobThread, ACancelledJobStillTellsItsOwnerHowItEnded) {
    OwnerQueue owner;
    JobThread jobs(owner.Poster());
    Gate started;
    std::atomic<bool> stopped{false};
    bool told = false;
    // Running when cancelled.
    jobs.Run(kLoad, UntilStopped(started, stopped, [&] { told = true; }));
    ASSERT_TRUE(started.Wait());
    jobs.Cancel(kLoad);
    ASSERT_TRUE(owner.RunUntil([&] { return told; }));
    EXPECT_TRUE(stopped);

    // Waiting when cancelled: it still runs, told to stop from its first report.
    Gate hold;
    Gate holding;
    jobs.Run(kPlan, [&](JobProgress&) -> JobThread::Delivery {
        holding.Open();
        hold.Wait();
        return nullptr;  // nothing to deliver
    });
    ASSERT_TRUE(holding.Wait());
    bool sawStop = false;
    bool delivered = false;
    jobs.Run(kLoad, [&](JobProgress& progress) -> JobThread::Delivery {
        sawStop = !progress.Advance(0);
        return [&] { delivered = true; };
    });
    jobs.Cancel(kLoad);
    hold.Open();
    ASSERT_TRUE(owner.RunUntil([&] { return delivered; }));
    EXPECT_TRUE(sawStop);
}

TEST(JobThread, ProgressReportsReachTheOwnerWhileTheJobRuns) {
    OwnerQueue owner;
    JobThread jobs(owner.Poster());
    Gate reported;
    Gate finish;
    const JobThread::Ticket ticket = jobs.Run(kLoad, [&](JobProgress& progress) {
        progress.Advance(0.25);
        reported.Open();
        finish.Wait();
        progress.Advance(1.0);
        return JobThread::Delivery();
    });
    ASSERT_TRUE(reported.Wait());
    EXPECT_EQ(ticket.progress->Fraction(), 0.25);
    EXPECT_TRUE(jobs.Busy());
    finish.Open();
    jobs.Stop();
    EXPECT_EQ(ticket.progress->Fraction(), 1.0);
}

TEST(JobThread, StoppingEndsTheRunningJobAtOnceAndNoDeliveryRunsAfterwards) {
    OwnerQueue owner;
    std::atomic<bool> stopped{false};
    bool delivered = false;
    {
        JobThread jobs(owner.Poster());
        Gate started;
        jobs.Run(kPlan, UntilStopped(started, stopped, [&] { delivered = true; }));
        jobs.Run(kLoad, [&](JobProgress&) -> JobThread::Delivery {
            ADD_FAILURE() << "a job waiting when the thread stopped ran";
            return nullptr;
        });
        ASSERT_TRUE(started.Wait());
        const auto asked = std::chrono::steady_clock::now();
        jobs.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
        EXPECT_TRUE(stopped);
        EXPECT_FALSE(jobs.Busy());
        // Nothing more is taken.
        const JobThread::Ticket late =
            jobs.Run(kPlan, [](JobProgress&) -> JobThread::Delivery { return nullptr; });
        EXPECT_EQ(late.progress, nullptr);
        jobs.Stop();  // again: nothing happens
    }
    // The stopped job's delivery may be in the owner's queue; run after the thread object has
    // gone, it finds the thread stopped and does nothing.
    owner.RunPosted();
    EXPECT_FALSE(delivered);
}

TEST(JobThread, ManyRequestsInQuickSuccessionEndWithTheLastOnesResult) {
    // As a slider dragged over its range: every step a new plan, the owner showing what comes.
    OwnerQueue owner;
    JobThread jobs(owner.Poster());
    int shown = -1;
    int deliveries = 0;
    for (int step = 0; step < 200; ++step) {
        jobs.Run(kPlan, [&shown, &deliveries, step](JobProgress& progress) -> JobThread::Delivery {
            for (int k = 0; k < 50 && progress.Advance(k / 50.0); ++k)
                std::this_thread::sleep_for(10us);
            return [&shown, &deliveries, step] {
                shown = step;
                ++deliveries;
            };
        });
        if (step % 16 == 0) owner.RunPosted();
    }
    ASSERT_TRUE(owner.RunUntil([&] { return shown == 199; }));
    owner.RunUntil([&] { return !jobs.Busy() && owner.Waiting() == 0; });
    EXPECT_EQ(shown, 199);
    EXPECT_LT(deliveries, 200);  // overtaken results were dropped, not shown one after another
}

}  // namespace
