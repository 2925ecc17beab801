#pragma once
// The process's one I/O thread: the asio event loop behind every socket of
// the engine. Started on first use, it runs until the process ends.
//
// Socket completions reach the main thread through the main-thread queue of
// engine/async (postCompletion). A host without other work, a test or a
// benchmark can block until the next completion arrives instead of spinning.
#include <asio/io_context.hpp>

#include <cstdint>
#include <functional>

namespace engine::net {

class IoThread {
public:
    // The event loop (the thread is started on the first call).
    static asio::io_context& context();
    // Runs fn on the I/O thread.
    static void post(std::function<void()> fn);

    // Hands fn to the main thread and counts one completion (any thread).
    static void postCompletion(std::function<void()> fn);
    // Completions handed to the main thread so far.
    static std::uint64_t completions();
    // Blocks until more than `seen` completions were handed over, or for at
    // most maxSeconds; true when one came.
    static bool waitForCompletion(std::uint64_t seen, double maxSeconds);
    // Blocks until everything handed to the I/O thread before the call has
    // run there (at most maxSeconds); true when it did.
    static bool sync(double maxSeconds = 5.0);
};

} // namespace engine::net
