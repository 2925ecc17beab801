#include "core/SignalEmitterWithParam.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindSignalEmitterWithParam) {
    lua.bindClass<SignalEmitterWithParam>("SignalEmitterWithParam")
        .field("param", &SignalEmitterWithParam::param)
        .field("time", &SignalEmitterWithParam::time)
        .field("retroactive", &SignalEmitterWithParam::retroactive)
        .field("emitOnce", &SignalEmitterWithParam::emitOnce)
        .field("asset", &SignalEmitterWithParam::asset);
}
} // namespace
