#pragma once
// A step that plays its members one after another. The first member starts
// with the group; each later one starts as soon as the member before it
// releases the next (IsNext), which reading the group's IsCompleted checks,
// starting at once every member that releases the next straight away. The
// group is completed when every started member that has released the next
// (the running list) is completed, and releases the next when all of them
// do. Absent members are ignored.
#include "battle/IPerformanceBase.h"

#include <deque>
#include <memory>
#include <vector>

namespace Client::Library {

class SerialPerformance : public IPerformanceBase, public std::enable_shared_from_this<SerialPerformance> {
public:
    void Add(std::shared_ptr<IPerformanceBase> _performance);

    int RoundId() const override { return m_roundId; }
    void SetRoundId(int _roundId) override { m_roundId = _roundId; }
    bool IsCompleted() override;
    bool IsNext() override;
    // Starts the first member (none when the group is empty).
    void Start() override;
    // Cancels every started member once, and drops the members not started.
    void Cancel() override;
    // Skips the members not started.
    void Quick() override;
    std::optional<std::string> ClazzName() const override { return "SerialPerformance"; }

    // Members not started, the running list, the current member (tests).
    const std::deque<std::shared_ptr<IPerformanceBase>>& Waiting() const { return m_performances; }
    const std::vector<std::shared_ptr<IPerformanceBase>>& Running() const { return m_curPerformances; }
    const std::shared_ptr<IPerformanceBase>& Current() const { return m_curPerformance; }

private:
    template <typename F>
    void ForEachRunning(F&& fn);
    void StartNext();
    void HoldRunning(const std::shared_ptr<IPerformanceBase>& _performance);

    int m_roundId = 0;
    std::deque<std::shared_ptr<IPerformanceBase>> m_performances;
    std::vector<std::shared_ptr<IPerformanceBase>> m_curPerformances;
    std::shared_ptr<IPerformanceBase> m_curPerformance;
};

} // namespace Client::Library
