#pragma once
// One step of a short busy wait: tells the processor the thread is spinning
// (less power, the other hardware thread of the core runs faster) without
// giving the processor away. A thread that expects work within microseconds
// spins with this for a bounded time; giving the processor away instead
// (sched_yield) hands it to any other runnable thread for a whole time
// slice, which on a busy machine delays the expected work by milliseconds.
#include <chrono>
#include <cstdint>

namespace engine::async {

inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins until ready() is true (returns true) or about `limit` has passed
// (returns false). ready() is checked every turn; the clock, which costs
// more than a turn, only every kClockEvery turns, so a wait may overrun
// its limit by that many turns (well under a microsecond of pauses).
template <typename Ready>
bool spinUntil(Ready&& ready, std::chrono::steady_clock::duration limit) {
    constexpr std::uint32_t kClockEvery = 16;
    const auto until = std::chrono::steady_clock::now() + limit;
    for (std::uint32_t turn = 1;; ++turn) {
        if (ready()) return true;
        if (turn % kClockEvery == 0 && std::chrono::steady_clock::now() >= until) return ready();
        spinPause();
    }
}

} // namespace engine::async
