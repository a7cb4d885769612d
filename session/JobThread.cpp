/*
 * Runs queued work on one background thread and passes each result back through m_post. The
 * generations and the stopped flag are touched on the owner's thread alone and need no lock; the
 * queue and the running job are shared and guarded by m_mutex.
 */
#include "JobThread.h"

#include <utility>

JobThread::JobThread(Post post) : m_post(std::move(post)) {
    m_thread = std::thread([this] { Loop(); });
}

JobThread::~JobThread() {
    Stop();
}

JobThread::Ticket JobThread::Run(int kind, Work work) {
    if (kind < 0 || kind >= kKinds || m_owner->stopped) return Ticket();
    Ticket ticket;
    // Counting starts at 1, so the 0 of an empty ticket matches no job.
    ticket.generation = ++m_owner->newest[kind];
    ticket.progress = std::make_shared<JobProgress>();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            it = it->kind == kind ? m_waiting.erase(it) : it + 1;
        }
        if (m_running && m_runningKind == kind) m_running->Cancel();
        m_waiting.push_back(Job{kind, ticket.generation, std::move(work), ticket.progress});
    }
    m_wake.notify_one();
    return ticket;
}

void JobThread::Cancel(int kind) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (Job& job : m_waiting) {
        if (job.kind == kind) job.progress->Cancel();
    }
    if (m_running && m_runningKind == kind) m_running->Cancel();
}

bool JobThread::IsCurrent(int kind, uint64_t generation) const {
    return kind >= 0 && kind < kKinds && !m_owner->stopped && m_owner->newest[kind] == generation;
}

bool JobThread::Busy() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_running != nullptr || !m_waiting.empty();
}

void JobThread::Stop() {
    m_owner->stopped = true;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so that Loop cannot miss it between testing its condition and going
        // to sleep.
        m_stopping = true;
        m_waiting.clear();
        if (m_running) m_running->Cancel();
    }
    m_wake.notify_one();
    // The wait lasts until the running work returns, so long work must report its progress often.
    if (m_thread.joinable()) m_thread.join();
}

void JobThread::Loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            if (m_stopping) return;
            job = std::move(m_waiting.front());
            m_waiting.pop_front();
            // Set in the same locked step that takes the job from the queue, so Cancel and Busy
            // find it in one place or the other.
            m_running = job.progress;
            m_runningKind = job.kind;
        }
        // Runs without the lock, so that the owner can queue and cancel meanwhile.
        Delivery delivery = job.work(*job.progress);
        // The work and whatever it captured go here, on this thread, not in the owner's queue.
        job.work = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_running = nullptr;
            m_runningKind = -1;
        }
        // An empty function would throw when called on the owner's thread.
        if (!delivery) continue;
        // Checked on the owner's thread, where the generations are counted.
        m_post([owner = m_owner, kind = job.kind, generation = job.generation,
                delivery = std::move(delivery)] {
            if (!owner->stopped && owner->newest[kind] == generation) delivery();
        });
    }
}
