#include "script/TimeManager.h"

#include "engine/lua/CallbackGuard.h"
#include "engine/lua/Lua.h"

namespace {
using Client::Library::ActionDelegate;
using Client::Library::TimeManager;
using engine::lua::CallbackGuard;
using Name = TimeManager::Name;
using OptAction = std::optional<ActionDelegate>;
using OptInt = std::optional<int>;

// A Lua action as the timers call it; its errors stay at this boundary.
ActionDelegate guarded(ActionDelegate fn, const Name& name) {
    return CallbackGuard::wrap(std::move(fn), "TimeManager action" + (name ? " of " + *name : std::string()));
}

VESK_LUA_BINDINGS(bindTimeManager) {
    using T = TimeManager;
    lua.bindClass<T>("Client.Library.TimeManager")
        .staticProperty("Instance", [] { return T::Instance(); })
        .property("ServerTime", &T::ServerTime)
        .method("SetServerTime", &T::SetServerTime)
        .method("AddDelayedAction",
                [](T& t, float delay, ActionDelegate action, const Name& name) {
                    t.AddDelayedAction(delay, guarded(std::move(action), name), name);
                })
        .method("FixedDelayAction",
                [](T& t, float delay, ActionDelegate action, const Name& name) {
                    t.FixedDelayAction(delay, guarded(std::move(action), name), name);
                })
        .method("AddFrameDelayedAction",
                [](T& t, int frames, ActionDelegate action, const Name& name) {
                    t.AddFrameDelayedAction(frames, guarded(std::move(action), name), name);
                })
        .method("AddFrameTicker",
                [](T& t, const Name& name, std::int64_t end, ActionDelegate loop, const OptAction& done,
                   const OptInt& interval) {
                    t.AddFrameTicker(name, end, guarded(std::move(loop), name), guarded(done.value_or(nullptr), name),
                                     interval.value_or(0));
                })
        .method("AddTimeTicker",
                [](T& t, const Name& name, std::int64_t end, ActionDelegate loop, const OptAction& done,
                   const OptInt& interval) {
                    t.AddTimeTicker(name, end, guarded(std::move(loop), name), guarded(done.value_or(nullptr), name),
                                    interval.value_or(100));
                })
        .method("AddFixedTimeTicker",
                [](T& t, const Name& name, std::int64_t end, ActionDelegate loop, const OptAction& done,
                   const OptInt& interval) {
                    t.AddFixedTimeTicker(name, end, guarded(std::move(loop), name),
                                         guarded(done.value_or(nullptr), name), interval.value_or(100));
                })
        .method("AddCountdownTicker",
                [](T& t, const Name& name, std::int64_t end, ActionDelegate loop, const OptAction& done,
                   const OptInt& interval) {
                    t.AddCountdownTicker(name, end, guarded(std::move(loop), name),
                                         guarded(done.value_or(nullptr), name), interval.value_or(100));
                })
        .method("StopTimer", &T::StopTimer)
        .method("StopAll", &T::StopAll)
        .method("DeInit", &T::DeInit)
        .method("HasTimer", &T::HasTimer)
        .method("Initialize", &T::Initialize)
        .method("ModuleUpdate", &T::ModuleUpdate)
        .method("ModuleLateUpdate", &T::ModuleLateUpdate)
        .method("ModuleFixedUpdate", &T::ModuleFixedUpdate)
        .method("OnShutdown", &T::OnShutdown)
        .method("OnRestart", &T::OnRestart)
        .property("Priority", &T::Priority)
        .property("ShutDownPriority", &T::ShutDownPriority)
        .property("RestartPriority", &T::RestartPriority)
        .property("EnableUpdate", &T::EnableUpdate)
        .property("EnableRestart", &T::EnableRestart);
}
} // namespace
