#pragma once
// One step of a short busy wait: tells the processor the thread is spinning
// (less power, the other hardware thread of the core runs faster) without
// giving the processor away. A thread that expects work within microseconds
// spins with this for a bounded time; giving the processor away instead
// (sched_yield) hands it to any other runnable thread for a whole time
// slice, which on a busy machine delays the expected work by milliseconds.
namespace engine::async {

inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace engine::async
