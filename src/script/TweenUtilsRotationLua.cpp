#include "script/TweenUtils.h"

#include "engine/core/Transform.h"
#include "engine/lua/Lua.h"

namespace {
using Client::Library::TweenUtils;

VESK_LUA_BINDINGS(bindTweenUtilsRotation) {
    lua.bindClass<TweenUtils>("Client.Library.TweenUtils")
        .staticFunction("Rotate", &TweenUtils::Rotate)
        .staticFunction("DoTurnTableIdleRotate", &TweenUtils::DoTurnTableIdleRotate)
        .staticFunction("DoTurnTableLotteryRotate", &TweenUtils::DoTurnTableLotteryRotate);
}
} // namespace
