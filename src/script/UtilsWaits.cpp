#include "script/UtilsWaits.h"

#include "script/Utils.h"

#include "engine/async/Awaitables.h"
#include "engine/core/Component.h"
#include "engine/runtime/Time.h"

#include <algorithm>
#include <stdexcept>

namespace Client::Library {

using engine::async::NextFrame;
using engine::async::Routine;

Routine UtilsWaits::NLerp01(std::int32_t nCnt, progressDelegate handler) {
    for (std::int64_t i = 0; i <= nCnt; ++i) {
        if (!handler) throw std::invalid_argument("Utils.NLerp01: handler is null");
        handler(static_cast<float>(i) / static_cast<float>(nCnt));
        co_await NextFrame{};
    }
}

Routine UtilsWaits::TimeLerp01(float duringSec, bool userRealTime, progressDelegate handler, bool force01,
                               ActionDelegate onFinish) {
    const auto clock = [userRealTime] {
        return userRealTime ? engine::Time::realtimeSinceStartup() : engine::Time::time();
    };
    float dt = 0.0f;
    float now = clock();
    for (;;) {
        const float p = dt / duringSec;
        if (p > 1.0f) break;
        if (!handler) throw std::invalid_argument("Utils.TimeLerp01: handler is null");
        handler(p);
        co_await NextFrame{};
        const float t = clock();
        dt += t - now;
        now = t;
    }
    if (force01) {
        if (!handler) throw std::invalid_argument("Utils.TimeLerp01: handler is null");
        handler(1.0f);
    }
    if (onFinish) onFinish();
}

void UtilsWaits::WaitFor(engine::Component* mb, float sec, ActionDelegate onTime) {
    if (!mb || mb->isDestroyed()) throw std::invalid_argument("Utils.WaitFor: mb is null");
    engine::async::startRoutine(mb, DoWaitFor(sec, std::move(onTime)));
}

Routine UtilsWaits::DoWaitFor(float sec, ActionDelegate onTime) {
    co_await engine::async::WaitForSeconds{sec};
    if (!onTime) throw std::invalid_argument("Utils.WaitFor: onTime is null");
    onTime();
}

engine::async::RoutineHandle ScriptRoutine::Start(engine::Component* owner) {
    if (!owner || owner->isDestroyed()) throw std::invalid_argument("StartCoroutine: the component is null");
    if (m_started) throw std::logic_error("StartCoroutine: the routine has already been started; a routine runs once");
    m_started = true;
    return engine::async::startRoutine(owner, std::move(m_routine));
}

} // namespace Client::Library
