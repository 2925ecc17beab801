#pragma once
// A running copy of the server's clock and named, cancellable timers for the
// scripts: delayed actions (by seconds or frames) and tickers that run until a
// server time is reached or a countdown has elapsed. Every wait resumes on
// the main thread's update phase; nothing blocks.
#include "core/Delegates.h"
#include "core/Singleton.h"

#include "engine/async/Cancellation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Client::Library {

class TimeManager : public Base::Singleton<TimeManager> {
public:
    // A timer name; std::nullopt is an absent name.
    using Name = std::optional<std::string>;

    TimeManager();

    bool EnableUpdate() const override { return true; }
    void Initialize() override {}
    // Advances the server clock by the unscaled fixed step.
    void ModuleFixedUpdate(float _elapseSeconds, float _realElapseSeconds) override;
    void OnShutdown() override { StopAll(); }
    void OnRestart() override { StopAll(); }
    void DeInit() { StopAll(); }

    // Milliseconds since 1970-01-01 00:00 UTC.
    std::int64_t ServerTime() const;
    // False on the first call; afterwards whether the running clock has
    // passed into another local calendar day since the previous call.
    bool SetServerTime(std::int64_t serverTime);

    // Runs _action after a wait of scaled game time. A name that is still
    // registered fails (logged), and the action never runs.
    void AddDelayedAction(float _delaySeconds, ActionDelegate _action, Name _name = std::nullopt);
    // The same in real time.
    void FixedDelayAction(float _delaySeconds, ActionDelegate _action, Name _name = std::nullopt);
    // After _frame update phases.
    void AddFrameDelayedAction(int _frame, ActionDelegate _action, Name _name = std::nullopt);

    // Tickers: _onLooping every interval until ServerTime reaches _endTime,
    // then _onFinished; a registered name makes the call do nothing.
    void AddFrameTicker(Name _name, std::int64_t _endTime, ActionDelegate _onLooping,
                        ActionDelegate _onFinished = nullptr, int _intervalFrame = 0);
    void AddTimeTicker(Name _name, std::int64_t _endTime, ActionDelegate _onLooping,
                       ActionDelegate _onFinished = nullptr, int _intervalMiniSeconds = 100);
    void AddFixedTimeTicker(Name _name, std::int64_t _endTime, ActionDelegate _onLooping,
                            ActionDelegate _onFinished = nullptr, int _intervalMiniSeconds = 100);
    // A countdown of _endTime milliseconds, falling by the interval per step.
    void AddCountdownTicker(Name _name, std::int64_t _endTime, ActionDelegate _onLooping,
                            ActionDelegate _onFinished = nullptr, int _intervalMiniSeconds = 100);

    void StopTimer(const Name& _name);
    void StopAll();

    // Registered names, and handles of tasks still running.
    bool HasTimer(const std::string& _name) const;
    std::size_t TaskCount() const;

    struct State;

private:
    // _delayTime in milliseconds (64-bit: delays of weeks do not wrap).
    void CreateDelayedAction(std::int64_t _delayTime, ActionDelegate _action, Name _name, bool _ignoreTimeScale);
    void CreateFrameDelayedAction(int _delayTime, ActionDelegate _action, Name _name);
    bool ShouldStartTicker(const Name& _name, bool _runs, const ActionDelegate& _onFinished);
    void CreateTicker(bool _loopByFrame, Name _name, std::int64_t _endTime, ActionDelegate _onLooping,
                      ActionDelegate _onFinished, int _interval, bool _ignoreTimeScale);
    void CreateLocalTicker(bool _loopByFrame, Name _name, std::int64_t _endTime, ActionDelegate _onLooping,
                           ActionDelegate _onFinished, int _interval, bool _ignoreTimeScale);

    // Shared with the running tasks, which may outlive this object.
    std::shared_ptr<State> m_state;
};

} // namespace Client::Library
