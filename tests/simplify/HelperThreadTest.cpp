#include "HelperThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Parts claimed through a counter, each marked by the thread that did it.
class MarkingJob final : public HelperThread::Job {
  public:
    explicit MarkingJob(size_t parts) : marks(parts, 0) {}
    void Run() override {
        const int mark = std::this_thread::get_id() == owner ? 1 : 2;
        for (size_t k = next.fetch_add(1); k < marks.size(); k = next.fetch_add(1)) {
            // Long enough that the helper takes part now and then.
            volatile double x = 0.0;
            for (int i = 0; i < 200; ++i) x = x + i;
            marks[k] += mark;
        }
    }
    std::vector<int> marks;
    std::atomic<size_t> next{0};
    const std::thread::id owner = std::this_thread::get_id();
};

}  // namespace

TEST(HelperThread, EveryPartIsDoneOnceAndTheHelperTakesPart) {
    HelperThread helper;
    int helped = 0;
    for (int job = 0; job < 2000; ++job) {
        MarkingJob marking(64);
        helper.Share(marking);
        // Once Share returns, neither thread touches the job: every part done by one of them.
        for (const int mark : marking.marks) {
            ASSERT_TRUE(mark == 1 || mark == 2) << job;
        }
        for (const int mark : marking.marks) {
            if (mark == 2) {
                ++helped;
                break;
            }
        }
    }
    // The helper joins most jobs that follow each other closely (on a machine of one core it
    // may join none, and the owner does everything).
    if (HelperThread::Available() >= 2) {
        EXPECT_GT(helped, 0);
    }
}
