/*
 * Lets inotify queue events from construction on and tallies them only when Take drains the queue.
 * Tallies are kept per watch descriptor, then read out in path order through watches_. Reading
 * removes the events, so nothing carries over to the next Take.
 */
#include "ReadOpenCount.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

ReadOpenCount::ReadOpenCount(const std::vector<std::string>& paths)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0) << std::strerror(errno);
    for (const std::string& path : paths) {
        // IN_ACCESS is never tallied; its events only separate opens and closes that would
        // otherwise merge.
        watches_.push_back(inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE));
        EXPECT_GE(watches_.back(), 0) << path << ": " << std::strerror(errno);
    }
}

ReadOpenCount::~ReadOpenCount() {
    if (fd_ >= 0) close(fd_);
}

std::vector<int> ReadOpenCount::Take() {
    struct Events {
        int opens = 0;
        int readCloses = 0;
        int writeCloses = 0;
    };
    std::map<int, Events> events;  // by watch
    alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + 256)];
    for (;;) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got <= 0) {
            // The descriptor is non-blocking, so EAGAIN means the queue is drained; any other end
            // fails the test.
            EXPECT_TRUE(got < 0 && errno == EAGAIN)
                << "reading the events: " << std::strerror(errno);
            break;
        }
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            if ((event.mask & IN_OPEN) != 0) ++events[event.wd].opens;
            if ((event.mask & IN_CLOSE_NOWRITE) != 0) ++events[event.wd].readCloses;
            if ((event.mask & IN_CLOSE_WRITE) != 0) ++events[event.wd].writeCloses;
            EXPECT_EQ(event.mask & IN_Q_OVERFLOW, 0u) << "events were lost";
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
    std::vector<int> counts;
    for (const int watch : watches_) {
        const Events& seen = events[watch];
        // One writer and one reader, all closed, give max(2 - 1, 1) = 1; two merged opens with two
        // separate closes give max(1, 2) = 2.
        counts.push_back(std::max(seen.opens - seen.writeCloses, seen.readCloses));
    }
    return counts;
}
