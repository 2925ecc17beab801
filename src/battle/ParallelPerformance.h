#pragma once
// A step that plays its members together: all start with the group, and the
// group is completed (releases the next) when every member is. Absent
// members are ignored; a cancelled group drops its members.
#include "battle/IPerformanceBase.h"

#include <memory>
#include <vector>

namespace Client::Library {

class ParallelPerformance : public IPerformanceBase, public std::enable_shared_from_this<ParallelPerformance> {
public:
    void Add(std::shared_ptr<IPerformanceBase> _performance);

    int RoundId() const override { return m_roundId; }
    void SetRoundId(int _roundId) override { m_roundId = _roundId; }
    bool IsCompleted() override;
    bool IsNext() override;
    void Start() override;
    void Cancel() override;
    void Quick() override;
    std::optional<std::string> ClazzName() const override { return "ParallelPerformance"; }

    const std::vector<std::shared_ptr<IPerformanceBase>>& Members() const { return m_performances; }

private:
    template <typename F>
    void ForEach(F&& fn);

    int m_roundId = 0;
    std::vector<std::shared_ptr<IPerformanceBase>> m_performances;
};

} // namespace Client::Library
