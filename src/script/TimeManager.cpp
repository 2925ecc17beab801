#include "script/TimeManager.h"

#include "core/LogUtils.h"
#include "script/OrluHelper.h"

#include "engine/async/Async.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <stdexcept>

namespace Client::Library {

using engine::async::CancellationSource;
using engine::async::CancellationToken;
using engine::async::Task;
using VESKUtility::LogUtils;

struct TimeManager::State {
    std::int64_t m_serverTime = 0;
    std::int64_t m_lastServerTime = 0;
    bool m_initServerTimeSetted = false;
    // Microseconds of fixed steps not yet added to m_serverTime, so the
    // clock keeps every fraction of a millisecond.
    std::int64_t m_pendingMicros = 0;
    std::vector<std::pair<std::string, CancellationSource>> m_tasks; // in registration order
    std::vector<CancellationSource> m_AllTask;                       // tasks still running

    CancellationSource* find(const std::string& name) {
        for (auto& [n, h] : m_tasks)
            if (n == name) return &h;
        return nullptr;
    }
    // A name that is still registered fails as a dictionary would.
    void AddTask(const std::string& name, const CancellationSource& handle) {
        if (find(name)) throw std::invalid_argument("An item with the same key has already been added. Key: " + name);
        m_tasks.emplace_back(name, handle);
    }
    // Removes the name only while it still maps to that very handle.
    void RemoveTaskDict(const std::string& name, const CancellationSource& handle) {
        for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it)
            if (it->first == name) {
                if (it->second == handle) m_tasks.erase(it);
                return;
            }
    }
    // A finished task's handle is dropped, so the list does not grow for
    // the whole session.
    void Forget(const CancellationSource& handle) {
        auto it = std::find(m_AllTask.begin(), m_AllTask.end(), handle);
        if (it != m_AllTask.end()) m_AllTask.erase(it);
    }
};

namespace {

using StatePtr = std::shared_ptr<TimeManager::State>;
enum class WaitKind { Frames, Scaled, Real };

bool named(const TimeManager::Name& name) { return name && !name->empty(); }

// A missing name where a dictionary lookup needs one.
void requireName(const TimeManager::Name& name) {
    if (!name) throw std::invalid_argument("Value cannot be null. (Parameter 'key')");
}

// One wait on the update phase; a canceled token ends it with the error
// "The operation was canceled.".
Task<> WaitStep(WaitKind kind, std::int64_t amount, CancellationToken token) {
    switch (kind) {
    case WaitKind::Frames: co_await engine::async::WaitForFrames{std::max<std::int64_t>(1, amount), token}; break;
    case WaitKind::Scaled: co_await engine::async::WaitForSeconds{amount / 1000.0, token}; break;
    case WaitKind::Real: co_await engine::async::WaitForSecondsRealtime{amount / 1000.0, token}; break;
    }
}

// Registration at a task's start: a taken name throws (the task never waits).
CancellationSource Register(const StatePtr& st, const TimeManager::Name& name) {
    CancellationSource handle;
    if (named(name)) st->AddTask(*name, handle);
    st->m_AllTask.push_back(handle);
    return handle;
}

void Release(const StatePtr& st, const TimeManager::Name& name, const CancellationSource& handle) {
    if (named(name)) st->RemoveTaskDict(*name, handle);
    st->Forget(handle);
}

// Errors of a task: a cancellation is silent, anything else is logged.
void Report(const std::string& message) {
    if (message.find("was canceled.") == std::string::npos) LogUtils::LogError(message);
}

Task<> RunDelayed(StatePtr st, WaitKind kind, std::int64_t delay, ActionDelegate action, TimeManager::Name name) {
    CancellationSource handle = Register(st, name);
    try {
        co_await WaitStep(kind, delay, handle.token());
        if (action) action();
    } catch (const std::exception& e) {
        Report(e.what());
    } catch (...) {
        Report("Unknown error.");
    }
    Release(st, name, handle);
}

Task<> RunTicker(StatePtr st, WaitKind kind, TimeManager::Name name, std::int64_t endTime, ActionDelegate onLooping,
                 ActionDelegate onFinished, int interval) {
    CancellationSource handle = Register(st, name);
    try {
        while (st->m_serverTime < endTime && !handle.isCancellationRequested()) {
            co_await WaitStep(kind, interval, handle.token());
            if (st->m_serverTime < endTime && onLooping) onLooping();
        }
        if (!handle.isCancellationRequested() && onFinished) onFinished();
    } catch (const std::exception& e) {
        Report(e.what());
    } catch (...) {
        Report("Unknown error.");
    }
    Release(st, name, handle);
}

Task<> RunCountdown(StatePtr st, WaitKind kind, TimeManager::Name name, std::int64_t endTime, ActionDelegate onLooping,
                    ActionDelegate onFinished, int interval) {
    float counter = static_cast<float>(endTime);
    CancellationSource handle = Register(st, name);
    try {
        while (counter > 0 && !handle.isCancellationRequested()) {
            co_await WaitStep(kind, interval, handle.token());
            counter -= static_cast<float>(interval);
            if (counter > 0 && onLooping) onLooping();
        }
        if (!handle.isCancellationRequested() && onFinished) onFinished();
    } catch (const std::exception& e) {
        Report(e.what());
    } catch (...) {
        Report("Unknown error.");
    }
    Release(st, name, handle);
}

// Seconds to whole milliseconds (truncated) in 64 bits, so waits of weeks
// keep their length; out-of-range values saturate and NaN waits nothing.
std::int64_t ToMilliseconds(float seconds) {
    float ms = seconds * 1000.0f;
    if (std::isnan(ms)) return 0;
    constexpr float limit = 9.2e18f; // below INT64_MAX
    if (ms >= limit) return static_cast<std::int64_t>(limit);
    if (ms <= -limit) return -static_cast<std::int64_t>(limit);
    return static_cast<std::int64_t>(ms);
}

WaitKind kindOf(bool loopByFrame, bool ignoreTimeScale) {
    return loopByFrame ? WaitKind::Frames : (ignoreTimeScale ? WaitKind::Real : WaitKind::Scaled);
}

} // namespace

TimeManager::TimeManager() : m_state(std::make_shared<State>()) {}

std::int64_t TimeManager::ServerTime() const { return m_state->m_serverTime; }

bool TimeManager::SetServerTime(std::int64_t serverTime) {
    State& st = *m_state;
    bool dayChanged = false;
    if (!st.m_initServerTimeSetted) {
        st.m_initServerTimeSetted = true;
    } else {
        // The whole local date counts, not only the day of the month.
        DateTime before = OrluHelper::ConvertTimestamp(static_cast<double>(st.m_lastServerTime));
        DateTime now = OrluHelper::ConvertTimestamp(static_cast<double>(st.m_serverTime));
        dayChanged = before.Year() != now.Year() || before.Month() != now.Month() || before.Day() != now.Day();
    }
    st.m_lastServerTime = st.m_serverTime = serverTime;
    st.m_pendingMicros = 0;
    return dayChanged;
}

void TimeManager::ModuleFixedUpdate(float _elapseSeconds, float _realElapseSeconds) {
    (void)_elapseSeconds;
    State& st = *m_state;
    // Float steps such as 0.02f are rounded to whole microseconds first.
    st.m_pendingMicros += std::llround(static_cast<double>(_realElapseSeconds) * 1e6);
    st.m_serverTime += st.m_pendingMicros / 1000;
    st.m_pendingMicros %= 1000;
}

void TimeManager::AddDelayedAction(float _delaySeconds, ActionDelegate _action, Name _name) {
    CreateDelayedAction(ToMilliseconds(_delaySeconds), std::move(_action), std::move(_name), false);
}

void TimeManager::FixedDelayAction(float _delaySeconds, ActionDelegate _action, Name _name) {
    CreateDelayedAction(ToMilliseconds(_delaySeconds), std::move(_action), std::move(_name), true);
}

void TimeManager::AddFrameDelayedAction(int _frame, ActionDelegate _action, Name _name) {
    CreateFrameDelayedAction(_frame, std::move(_action), std::move(_name));
}

void TimeManager::CreateDelayedAction(std::int64_t _delayTime, ActionDelegate _action, Name _name,
                                      bool _ignoreTimeScale) {
    RunDelayed(m_state, _ignoreTimeScale ? WaitKind::Real : WaitKind::Scaled, _delayTime, std::move(_action),
               std::move(_name));
}

void TimeManager::CreateFrameDelayedAction(int _delayTime, ActionDelegate _action, Name _name) {
    RunDelayed(m_state, WaitKind::Frames, _delayTime, std::move(_action), std::move(_name));
}

void TimeManager::AddFrameTicker(Name _name, std::int64_t _endTime, ActionDelegate _onLooping,
                                 ActionDelegate _onFinished, int _intervalFrame) {
    if (ShouldStartTicker(_name, ServerTime() < _endTime, _onFinished))
        CreateTicker(true, std::move(_name), _endTime, std::move(_onLooping), std::move(_onFinished), _intervalFrame,
                     false);
}

void TimeManager::AddTimeTicker(Name _name, std::int64_t _endTime, ActionDelegate _onLooping,
                                ActionDelegate _onFinished, int _intervalMiniSeconds) {
    if (ShouldStartTicker(_name, ServerTime() < _endTime, _onFinished))
        CreateTicker(false, std::move(_name), _endTime, std::move(_onLooping), std::move(_onFinished),
                     _intervalMiniSeconds, false);
}

void TimeManager::AddFixedTimeTicker(Name _name, std::int64_t _endTime, ActionDelegate _onLooping,
                                     ActionDelegate _onFinished, int _intervalMiniSeconds) {
    if (ShouldStartTicker(_name, ServerTime() < _endTime, _onFinished))
        CreateTicker(false, std::move(_name), _endTime, std::move(_onLooping), std::move(_onFinished),
                     _intervalMiniSeconds, true);
}

void TimeManager::AddCountdownTicker(Name _name, std::int64_t _endTime, ActionDelegate _onLooping,
                                     ActionDelegate _onFinished, int _intervalMiniSeconds) {
    if (ShouldStartTicker(_name, _endTime > 0, _onFinished))
        CreateLocalTicker(false, std::move(_name), _endTime, std::move(_onLooping), std::move(_onFinished),
                          _intervalMiniSeconds, false);
}

bool TimeManager::ShouldStartTicker(const Name& _name, bool _runs, const ActionDelegate& _onFinished) {
    requireName(_name);
    if (m_state->find(*_name)) return false;
    if (_runs) return true;
    // A ticker that would end at once only finishes.
    if (_onFinished) _onFinished();
    return false;
}

void TimeManager::CreateTicker(bool _loopByFrame, Name _name, std::int64_t _endTime, ActionDelegate _onLooping,
                               ActionDelegate _onFinished, int _interval, bool _ignoreTimeScale) {
    RunTicker(m_state, kindOf(_loopByFrame, _ignoreTimeScale), std::move(_name), _endTime, std::move(_onLooping),
              std::move(_onFinished), _interval);
}

void TimeManager::CreateLocalTicker(bool _loopByFrame, Name _name, std::int64_t _endTime, ActionDelegate _onLooping,
                                    ActionDelegate _onFinished, int _interval, bool _ignoreTimeScale) {
    RunCountdown(m_state, kindOf(_loopByFrame, _ignoreTimeScale), std::move(_name), _endTime, std::move(_onLooping),
                 std::move(_onFinished), _interval);
}

void TimeManager::StopTimer(const Name& _name) {
    requireName(_name);
    State& st = *m_state;
    for (auto it = st.m_tasks.begin(); it != st.m_tasks.end(); ++it)
        if (it->first == *_name) {
            CancellationSource handle = it->second;
            st.m_tasks.erase(it);
            handle.dispose();
            return;
        }
}

void TimeManager::StopAll() {
    State& st = *m_state;
    auto tasks = std::move(st.m_tasks);
    auto all = std::move(st.m_AllTask);
    st.m_tasks.clear();
    st.m_AllTask.clear();
    for (auto& [name, handle] : tasks) handle.dispose();
    for (auto& handle : all) handle.dispose();
}

bool TimeManager::HasTimer(const std::string& _name) const { return m_state->find(_name) != nullptr; }

std::size_t TimeManager::TaskCount() const { return m_state->m_AllTask.size(); }

} // namespace Client::Library
