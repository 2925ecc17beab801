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

// ---- offered to Lua ----
// NLerp01 and TimeLerp01 give a routine that the script starts on a
// component: component:StartCoroutine(routine) gives a handle for
// StopCoroutine; StopAllCoroutines ends every routine of the component.
#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindUtilsWaits) {
    using Client::Library::ActionDelegate;
    using Client::Library::progressDelegate;
    using Client::Library::ScriptRoutine;
    using Client::Library::Utils;
    using W = Client::Library::UtilsWaits;
    using engine::async::RoutineHandle;
    lua.bindClass<ScriptRoutine>("Client.Library.ScriptRoutine").property("started", &ScriptRoutine::Started);
    lua.bindClass<RoutineHandle>("Engine.RoutineHandle").property("isRunning", &RoutineHandle::isRunning);
    lua.bindClass<Utils>("Client.Library.Utils")
        .staticFunction("NLerp01",
                        [](std::int32_t nCnt, const progressDelegate& handler) {
                            return std::make_shared<ScriptRoutine>(W::NLerp01(nCnt, handler));
                        })
        .staticFunction("TimeLerp01",
                        [](float duringSec, bool userRealTime, const progressDelegate& handler,
                           std::optional<bool> force01, const ActionDelegate& onFinish) {
                            return std::make_shared<ScriptRoutine>(
                                W::TimeLerp01(duringSec, userRealTime, handler, force01.value_or(true), onFinish));
                        })
        .staticFunction("WaitFor", &W::WaitFor);
    lua.extension("StartCoroutine",
                  [](engine::Component* owner, ScriptRoutine& routine) { return routine.Start(owner); })
        .extension("StopCoroutine", [](engine::Component*, const RoutineHandle& h) { engine::async::stopRoutine(h); })
        .extension("StopAllCoroutines", [](engine::Component* owner) {
            if (owner) engine::async::stopAllRoutines(owner);
        });
}
} // namespace

