// NLerp01 and TimeLerp01 give a routine that the script starts on a
// component: component:StartCoroutine(routine) gives a handle for
// StopCoroutine; StopAllCoroutines ends every routine of the component.
#include "script/Utils.h"

#include "engine/lua/Lua.h"

namespace {
// Each curve factory hands back a routine object; nothing is started until the script passes it to
// StartCoroutine.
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
                            // The routine is wrapped in a shared_ptr, so the script's reference
                            // and native holders can share one object.
                            return std::make_shared<ScriptRoutine>(W::NLerp01(nCnt, handler));
                        })
        .staticFunction("TimeLerp01",
                        [](float duringSec, bool userRealTime, const progressDelegate& handler,
                           std::optional<bool> force01, const ActionDelegate& onFinish) {
                            // An omitted force01 becomes true, while an explicit false is passed
                            // on as false.
                            return std::make_shared<ScriptRoutine>(
                                W::TimeLerp01(duringSec, userRealTime, handler, force01.value_or(true), onFinish));
                        })
        .staticFunction("WaitFor", &W::WaitFor);
    // These become methods that scripts call on a component, which arrives as the first argument.
    // StopCoroutine ignores that component and goes by the handle alone, so the handle that
    // StartCoroutine gave is enough to stop its routine.
    lua.extension("StartCoroutine",
                  [](engine::Component* owner, ScriptRoutine& routine) { return routine.Start(owner); })
        .extension("StopCoroutine", [](engine::Component*, const RoutineHandle& h) { engine::async::stopRoutine(h); })
        .extension("StopAllCoroutines", [](engine::Component* owner) {
            // A null owner makes the call do nothing.
            if (owner) engine::async::stopAllRoutines(owner);
        });
}
} // namespace
