#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// The owner's side of a job thread in a test: what the thread posts waits here until the test's
// own thread runs it, as a toolkit's event loop runs what CallAfter queued.
class OwnerQueue {
  public:
    // The post function to give the thread.
    std::function<void(std::function<void()>)> Poster() {
        return [this](std::function<void()> delivery) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_queue.push_back(std::move(delivery));
            }
            m_posted.notify_all();
        };
    }

    // Runs what was posted, on this thread, until condition holds or about five seconds pass;
    // returns whether it held.
    bool RunUntil(const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition()) {
            std::function<void()> next;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (!m_posted.wait_until(lock, end, [this] { return !m_queue.empty(); }))
                    return condition();
                next = std::move(m_queue.front());
                m_queue.pop_front();
            }
            next();
        }
        return true;
    }

    // Runs everything posted so far.
    void RunPosted() {
        for (;;) {
            std::function<void()> next;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_queue.empty()) return;
                next = std::move(m_queue.front());
                m_queue.pop_front();
            }
            next();
        }
    }

    std::size_t Waiting() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_queue.size();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_queue;
};
