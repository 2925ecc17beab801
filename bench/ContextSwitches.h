#pragma once
// Context switches of the whole process so far (voluntary and involuntary,
// every thread, in-process servers included): a figure that, unlike time,
// does not grow with the load of the machine. A benchmark reads it before
// and after each side and divides by the requests.
#include <sys/resource.h>

namespace vesk_bench {

inline long contextSwitches() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw + u.ru_nivcsw;
}

} // namespace vesk_bench
