#include "script/TweenUtils.h"

#include "engine/core/SceneObject.h"
#include "engine/lua/Lua.h"

namespace {
using Client::Library::TweenUtils;

VESK_LUA_BINDINGS(bindTweenUtilsPath) {
    lua.bindClass<TweenUtils>("Client.Library.TweenUtils")
        .staticFunction("DoEasePath", &TweenUtils::DoEasePath)
        .staticFunction("DoEaseScale", &TweenUtils::DoEaseScale)
        .staticFunction("BezierCurve", &TweenUtils::BezierCurve)
        .staticFunction("CalculateCubicBezierPoint", &TweenUtils::CalculateCubicBezierPoint)
        .staticFunction("BezierTangent", &TweenUtils::BezierTangent);
    // The two builders as methods of the scene object they move.
    lua.extension("DoEasePath", &TweenUtils::DoEasePath).extension("DoEaseScale", &TweenUtils::DoEaseScale);
}
} // namespace
