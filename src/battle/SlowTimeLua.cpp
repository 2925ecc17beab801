/*
 * Gives Lua a SlowTime built with its slow factor, the three request calls, and the factor,
 * running flag and count as properties bound without setters.
 */
#include "battle/SlowTime.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindSlowTime) {
    using Client::Library::SlowTime;
    lua.bindClass<SlowTime>("Client.Library.SlowTime")
        .constructor<float>()
        .method("SlowOne", &SlowTime::SlowOne)
        .method("StopOne", &SlowTime::StopOne)
        .method("Clear", &SlowTime::Clear)
        .property("Scale", &SlowTime::Scale)
        .property("IsRunning", &SlowTime::IsRunning)
        .property("ScaleCnt", &SlowTime::ScaleCnt);
}
} // namespace
