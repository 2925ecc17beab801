/*
 * Registers the beat motions with Lua on the TweenUtils class, whose static methods come from its
 * TweenUtilsBeats base.
 */
#include "script/TweenUtils.h"

#include "engine/core/Transform.h"
#include "engine/lua/Lua.h"

namespace {
using Client::Library::TweenUtils;

VESK_LUA_BINDINGS(bindTweenUtilsBeats) {
    // The strings are the names scripts call, so renaming a C++ method must leave them as they
    // are.
    lua.bindClass<TweenUtils>("Client.Library.TweenUtils")
        .staticFunction("PlayBreatheFx", &TweenUtils::PlayBreatheFx)
        .staticFunction("PlayBreathe", &TweenUtils::PlayBreathe)
        .staticFunction("ScaleForBeats", &TweenUtils::ScaleForBeats)
        .staticFunction("BattleDSMoveScale", &TweenUtils::BattleDSMoveScale)
        .staticFunction("BattleNormalAttack", &TweenUtils::BattleNormalAttack);
    // The breathing loops as methods of the transform they animate.
    lua.extension("PlayBreatheFx", &TweenUtils::PlayBreatheFx).extension("PlayBreathe", &TweenUtils::PlayBreathe);
}
} // namespace
