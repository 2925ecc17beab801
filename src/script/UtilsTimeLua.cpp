#include "script/UtilsTime.h"

#include "script/Utils.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindUtilsTime) {
    using Client::Library::Utils;
    using T = Client::Library::UtilsTime;
    lua.bindClass<Utils>("Client.Library.Utils")
        .staticFunction("AlphaBydeltaTime", &T::AlphaBydeltaTime)
        .staticFunction("SetTimeScale", &T::SetTimeScale);
}
} // namespace
