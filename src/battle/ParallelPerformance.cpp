#include "battle/ParallelPerformance.h"

namespace Client::Library {

void ParallelPerformance::Add(std::shared_ptr<IPerformanceBase> _performance) {
    if (_performance) m_performances.push_back(std::move(_performance));
}

// The walks go by index and hold the member they call: a member may add to
// the group or empty it while it is called.
template <typename F>
void ParallelPerformance::ForEach(F&& fn) {
    for (std::size_t i = 0; i < m_performances.size(); ++i) {
        const std::shared_ptr<IPerformanceBase> p = m_performances[i];
        fn(*p);
    }
}

void ParallelPerformance::Start() {
    ForEach([](IPerformanceBase& p) { p.Start(); });
}

bool ParallelPerformance::IsCompleted() {
    bool completed = true;
    ForEach([&](IPerformanceBase& p) { completed = p.IsCompleted() && completed; }); // every member is read
    return completed;
}

bool ParallelPerformance::IsNext() {
    bool next = true;
    ForEach([&](IPerformanceBase& p) { next = p.IsNext() && next; });
    return next;
}

void ParallelPerformance::Cancel() {
    ForEach([](IPerformanceBase& p) { p.Cancel(); });
    m_performances.clear();
}

void ParallelPerformance::Quick() {
    ForEach([](IPerformanceBase& p) { p.Quick(); });
}

} // namespace Client::Library
