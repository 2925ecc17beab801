/*
 * Moves members from a waiting queue through a current slot to the running list. StartNext takes
 * the front member out of the queue and starts it; IsCompleted adds the current one to the running
 * list once it releases the next. After Start the group advances nowhere else, so its owner has to
 * keep reading IsCompleted.
 */
#include "battle/SerialPerformance.h"

#include <algorithm>

namespace Client::Library {

// The walks go by index and hold the member they call: a member may add to
// the group while it is called.
template <typename F>
void SerialPerformance::ForEachRunning(F&& fn) {
    for (std::size_t i = 0; i < m_curPerformances.size(); ++i) {
        const std::shared_ptr<IPerformanceBase> p = m_curPerformances[i];
        fn(*p);
    }
}

void SerialPerformance::Add(std::shared_ptr<IPerformanceBase> _performance) {
    if (_performance) m_performances.push_back(std::move(_performance));
}

void SerialPerformance::HoldRunning(const std::shared_ptr<IPerformanceBase>& _performance) {
    // The first member is held by Start and again when IsCompleted sees it release, so duplicates
    // are refused here.
    if (std::find(m_curPerformances.begin(), m_curPerformances.end(), _performance) == m_curPerformances.end())
        m_curPerformances.push_back(_performance);
}

// Needs a non-empty queue; both callers check that first.
void SerialPerformance::StartNext() {
    m_curPerformance = m_performances.front();
    m_performances.pop_front();
    m_curPerformance->Start();
}

void SerialPerformance::Start() {
    if (m_performances.empty()) return;
    StartNext();
    HoldRunning(m_curPerformance);
}

bool SerialPerformance::IsCompleted() {
    // With A, B and C queued, where A and B release at once and C does not: A is held, B starts
    // and is held, C starts, and the loop returns false.
    while (m_curPerformance) {
        const std::shared_ptr<IPerformanceBase> current = m_curPerformance;
        if (!current->IsNext()) return false;
        HoldRunning(current);
        if (m_performances.empty()) {
            m_curPerformance.reset();
            break;
        }
        StartNext();
    }
    bool completed = true;
    // IsCompleted stands before the && so that a nested group, which advances in that call, is not
    // skipped.
    ForEachRunning([&](IPerformanceBase& p) { completed = p.IsCompleted() && completed; }); // every member is read
    return completed;
}

bool SerialPerformance::IsNext() {
    bool next = true;
    ForEachRunning([&](IPerformanceBase& p) { next = p.IsNext() && next; });
    return next;
}

void SerialPerformance::Cancel() {
    const std::shared_ptr<IPerformanceBase> current = m_curPerformance;
    bool currentCancelled = false;
    for (std::size_t i = 0; i < m_curPerformances.size(); ++i) {
        const std::shared_ptr<IPerformanceBase> p = m_curPerformances[i];
        currentCancelled = currentCancelled || p == current;
        p->Cancel();
    }
    // Until it releases the next, a current member other than the group's first is missing from
    // the running list and has to be cancelled here.
    if (current && !currentCancelled) current->Cancel();
    m_performances.clear();
}

void SerialPerformance::Quick() {
    while (!m_performances.empty()) {
        auto p = m_performances.front();
        m_performances.pop_front();
        p->Quick();
    }
}

} // namespace Client::Library
