#include "platform/InternalTime.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindInternalTime) {
    using namespace Client::Library;
    lua.bindClass<InternalTime>("Client.Library.InternalTime")
        .staticProperty("timeScale", &InternalTime::timeScale, &InternalTime::setTimeScale)
        .staticProperty("timeScalefactor", &InternalTime::timeScalefactor, &InternalTime::setTimeScalefactor)
        .staticFunction("UpdateTimeScale", &InternalTime::UpdateTimeScale)
        .staticProperty("deltaTime", &InternalTime::deltaTime)
        .staticProperty("unscaledDeltaTime", &InternalTime::unscaledDeltaTime)
        .staticFunction("DeltaTime", &InternalTime::DeltaTime);
    lua.bindClass<EveryDeltaTime>("Client.Library.EveryDeltaTime")
        .constructor<float>()
        .field("intervalSec", &EveryDeltaTime::intervalSec)
        .field("lastRunTime", &EveryDeltaTime::lastRunTime)
        .method("IsReady", &EveryDeltaTime::IsReady);
    lua.bindClass<EveryNTime>("Client.Library.EveryNTime")
        .constructor<int>()
        .constructor<int, int>()
        .field("maxN", &EveryNTime::maxN)
        .field("trigerN", &EveryNTime::trigerN)
        .field("cnt", &EveryNTime::cnt)
        .method("IsReady", &EveryNTime::IsReady);
    lua.bindClass<TimeLerp01Info>("Client.Library.TimeLerp01Info")
        .constructor<float, bool, progressDelegate>()
        .field("duringTime", &TimeLerp01Info::duringTime)
        .field("useRealTime", &TimeLerp01Info::useRealTime)
        .field("handler", &TimeLerp01Info::handler);
}
} // namespace
