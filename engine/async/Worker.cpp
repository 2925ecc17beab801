#include "engine/async/Worker.h"

#include "engine/async/Spin.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <chrono>

namespace engine::async {

namespace {
std::atomic<WorkerPool*> g_shared{nullptr};
}

WorkerPool::WorkerPool(int threads) {
    threads = std::max(1, threads);
    m_threads.reserve(threads);
    for (int i = 0; i < threads; ++i) m_threads.emplace_back([this] { loop(); });
}

WorkerPool::~WorkerPool() {
    WorkerPool* self = this;
    g_shared.compare_exchange_strong(self, nullptr);
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_stopping.store(true);
        dropped.swap(m_queue);
        m_queued.store(0);
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        if (t.joinable()) t.join();
}

void WorkerPool::submit(std::function<void()> job) {
    if (!job) return;
    bool wake;
    {
        std::lock_guard lock(m_mutex);
        if (m_stop) return;
        m_queue.push_back(std::move(job));
        m_queued.fetch_add(1, std::memory_order_release);
        // Busy workers and the ready one take the next job without being
        // woken; more jobs than ready workers wake a sleeping one.
        wake = m_sleeping > 0 && m_queue.size() > static_cast<std::size_t>(m_spinning);
    }
    if (wake) m_wake.notify_one();
}

void WorkerPool::waitIdle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && m_busy == 0; });
}

void WorkerPool::loop() {
    // How long the ready worker looks for the next job before it sleeps:
    // longer than the round trip of a game request on a fast link, so that
    // the answer check of sequential requests finds a worker awake instead
    // of waking one (a wake-up costs more than the check itself).
    constexpr auto kReady = std::chrono::microseconds(1000);
    std::unique_lock lock(m_mutex);
    bool looked = false; // this idle spell has had its look already
    for (;;) {
        if (m_queue.empty() && !m_stop && !looked && m_spinning == 0) {
            ++m_spinning;
            lock.unlock();
            spinUntil([this] { return m_queued.load(std::memory_order_acquire) != 0 || m_stopping.load(); }, kReady);
            lock.lock();
            --m_spinning;
            looked = true;
            continue;
        }
        ++m_sleeping;
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        --m_sleeping;
        if (m_stop) return;
        std::function<void()> job = std::move(m_queue.front());
        m_queue.pop_front();
        m_queued.fetch_sub(1, std::memory_order_relaxed);
        looked = false;
        ++m_busy;
        lock.unlock();
        try {
            job();
        } catch (...) {
            Log::exception(std::current_exception());
        }
        job = nullptr;
        lock.lock();
        --m_busy;
        if (m_queue.empty() && m_busy == 0) m_idle.notify_all();
    }
}

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool(std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 4));
    g_shared.store(&pool, std::memory_order_release);
    return pool;
}

WorkerPool* WorkerPool::sharedIfCreated() { return g_shared.load(std::memory_order_acquire); }

} // namespace engine::async
