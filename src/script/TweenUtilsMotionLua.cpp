/*
 * Registers the moves and scales with Lua as static functions of the TweenUtils class, which
 * inherits them from TweenUtilsMotion.
 */
#include "script/TweenUtils.h"
#include "script/Vector3ForLua.h"

#include "engine/core/Transform.h"
#include "engine/lua/Lua.h"
#include "engine/ui/RectTransform.h"

namespace {
using Client::Library::TweenUtils;

VESK_LUA_BINDINGS(bindTweenUtilsMotion) {
    // Each entry binds the C++ method directly, so scripts pass the same arguments in the same
    // order, ease code included. Changing a parameter list therefore changes what scripts must
    // pass, and the quoted names must stay as scripts spell them.
    lua.bindClass<TweenUtils>("Client.Library.TweenUtils")
        .staticFunction("MoveToY", &TweenUtils::MoveToY)
        .staticFunction("MoveToX", &TweenUtils::MoveToX)
        .staticFunction("MoveToNoZ", &TweenUtils::MoveToNoZ)
        .staticFunction("MoveTo", &TweenUtils::MoveTo)
        .staticFunction("MoveToWithUpdateCBK", &TweenUtils::MoveToWithUpdateCBK)
        .staticFunction("MoveToByWorld", &TweenUtils::MoveToByWorld)
        .staticFunction("MoveToByAnchored", &TweenUtils::MoveToByAnchored)
        .staticFunction("MoveLeftRight", &TweenUtils::MoveLeftRight)
        .staticFunction("ScaleTo", &TweenUtils::ScaleTo)
        .staticFunction("ScaleFromToValue", &TweenUtils::ScaleFromToValue)
        .staticFunction("ScaleAllFromToValue", &TweenUtils::ScaleAllFromToValue)
        .staticFunction("ScaleToXYZ", &TweenUtils::ScaleToXYZ)
        .staticFunction("ScaleInAndOut", &TweenUtils::ScaleInAndOut);
}
} // namespace
