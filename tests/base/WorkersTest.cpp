#include "Workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Processors.h"

TEST(Workers, CountIsWithinItsBounds) {
    const int count = WorkerCount();
    EXPECT_GE(count, 1);
    EXPECT_LE(count, kMaxWorkers);
    // The processors this process may use, never more threads than those (unless unknown).
    if (UsableProcessors() >= 1) {
        EXPECT_LE(count, UsableProcessors());
    }
}

TEST(Workers, EveryPartIsDoneExactlyOnce) {
    // A lost part would leave a hole in a prepared mesh, a part done twice would do a row's
    // work twice: each is counted, for thread counts below, at and above the part count.
    for (int workers : {1, 2, 3, 8}) {
        for (int64_t parts : {0, 1, 2, 3, 7, 100}) {
            std::unique_ptr<std::atomic<int>[]> done(new std::atomic<int>[parts + 1]);
            for (int64_t k = 0; k <= parts; ++k) done[k] = 0;
            ForEachPart(parts, workers, [&](int64_t part) {
                ASSERT_GE(part, 0);
                ASSERT_LT(part, parts);
                done[part].fetch_add(1);
            });
            for (int64_t k = 0; k < parts; ++k) {
                EXPECT_EQ(done[k].load(), 1)
                    << "part " << k << " of " << parts << ", " << workers << " workers";
            }
        }
    }
}

TEST(Workers, OneWorkerDoesThePartsInOrderOnTheCallingThread) {
    std::vector<int64_t> order;
    std::vector<std::thread::id> threads;
    ForEachPart(5, 1, [&](int64_t part) {
        order.push_back(part);
        threads.push_back(std::this_thread::get_id());
    });
    EXPECT_EQ(order, (std::vector<int64_t>{0, 1, 2, 3, 4}));
    for (const std::thread::id& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(Workers, SeveralWorkersShareTheParts) {
    // With parts that wait for each other, one thread alone could never finish: two parts in
    // flight at once prove the work is shared (the first waits until a second has started).
    std::atomic<int> started{0};
    ForEachPart(2, 2, [&](int64_t) {
        started.fetch_add(1);
        while (started.load() < 2) std::this_thread::yield();
    });
    EXPECT_EQ(started.load(), 2);
}

TEST(Workers, AThrownExceptionIsRethrownOnceAllHaveEnded) {
    for (int workers : {1, 4}) {
        std::atomic<int> running{0};
        std::atomic<bool> thrown{false};
        std::atomic<int> after{0};  // parts past the failing one that were done
        EXPECT_THROW(ForEachPart(200, workers,
                                 [&](int64_t part) {
                                     running.fetch_add(1);
                                     if (part == 10) {
                                         thrown.store(true);
                                         throw std::runtime_error("part 10");
                                     }
                                     // A later part waits until the failure has come, so that
                                     // only those handed out after it are counted, and then
                                     // takes a while, as real parts do (the exception's own
                                     // way out takes microseconds).
                                     if (part > 10) {
                                         while (!thrown.load()) std::this_thread::yield();
                                         after.fetch_add(1);
                                         std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                     }
                                     running.fetch_sub(1);
                                 }),
                     std::runtime_error);
        // Every other call had returned before the exception came out (the thrower alone
        // never decremented), and the handing out stopped: the threads' parts in hand and a
        // few more at most (a thread held up by the system may take one or two), not the 189.
        EXPECT_EQ(running.load(), 1) << workers;
        EXPECT_LT(after.load(), 30) << workers;
    }
}
