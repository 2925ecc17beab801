#include "engine/async/Worker.h"

#include "engine/core/Log.h"

#include <algorithm>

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
        dropped.swap(m_queue);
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
        // Busy workers take the next job without being woken.
        wake = m_sleeping > 0;
    }
    if (wake) m_wake.notify_one();
}

void WorkerPool::waitIdle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && m_busy == 0; });
}

void WorkerPool::loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_sleeping;
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        --m_sleeping;
        if (m_stop) return;
        std::function<void()> job = std::move(m_queue.front());
        m_queue.pop_front();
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
