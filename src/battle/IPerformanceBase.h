#pragma once
// One presentation step of a battle's playback. Most steps are script tables
// made by the scripts' step factory and seen through a record view
// (BattleDataLua.h); the serial and parallel groups are the framework's own.
//
// A step is started once (Start), or skipped instead (Quick: it is never
// started); Cancel stops a started step. IsCompleted says the step is over;
// IsNext says it lets the next member of its serial group start, which may
// come before IsCompleted. Reading a group's IsCompleted also advances it.
#include <optional>
#include <string>

namespace Client::Library {

class IPerformanceBase {
public:
    virtual ~IPerformanceBase() = default;

    // The round number by which the playback skips.
    virtual int RoundId() const = 0;
    virtual void SetRoundId(int _roundId) = 0;
    virtual bool IsCompleted() = 0;
    virtual bool IsNext() = 0;
    virtual void Start() = 0;
    virtual void Cancel() = 0;
    virtual void Quick() = 0;
    // The step's class name; not read by the framework.
    virtual std::optional<std::string> ClazzName() const = 0;
};

} // namespace Client::Library
