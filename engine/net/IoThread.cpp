#include "engine/net/IoThread.h"

#include "engine/async/Scheduler.h"

#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace engine::net {

namespace {

struct Loop {
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    std::thread thread;

    std::atomic<std::uint64_t> completions{0};
    std::mutex mutex;
    std::condition_variable handed;

    Loop() {
        // The scheduler is made here, on the main thread, before any completion.
        engine::async::Scheduler::instance();
        thread = std::thread([this] {
            for (;;) {
                try {
                    io.run();
                    return;
                } catch (...) {
                    // A handler that throws must not end the loop.
                }
            }
        });
    }
    ~Loop() {
        work.reset();
        io.stop();
        if (thread.joinable()) thread.join();
    }
};

Loop& loop() {
    // The scheduler is made here, on the main thread, before any completion.
    static Loop l;
    return l;
}

} // namespace

asio::io_context& IoThread::context() { return loop().io; }

void IoThread::post(std::function<void()> fn) { asio::post(loop().io, std::move(fn)); }

void IoThread::postCompletion(std::function<void()> fn) {
    Loop& l = loop();
    engine::async::postToMainThread(std::move(fn));
    {
        std::lock_guard lock(l.mutex);
        l.completions.fetch_add(1, std::memory_order_acq_rel);
    }
    l.handed.notify_all();
}

std::uint64_t IoThread::completions() { return loop().completions.load(std::memory_order_acquire); }

bool IoThread::waitForCompletion(std::uint64_t seen, double maxSeconds) {
    Loop& l = loop();
    std::unique_lock lock(l.mutex);
    return l.handed.wait_for(lock, std::chrono::duration<double>(maxSeconds),
                             [&] { return l.completions.load(std::memory_order_acquire) > seen; });
}

bool IoThread::sync(double maxSeconds) {
    auto done = std::make_shared<std::promise<void>>();
    auto ran = done->get_future();
    post([done] { done->set_value(); });
    return ran.wait_for(std::chrono::duration<double>(maxSeconds)) == std::future_status::ready;
}

} // namespace engine::net
