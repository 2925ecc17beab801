/*
 * Registers the counters with Lua as static functions of the TweenUtils class.
 */
#include "script/TweenUtils.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::ActionDelegate;
using Client::Library::ActionIntDelegate;
using Client::Library::TweenUtils;

VESK_LUA_BINDINGS(bindTweenUtilsCount) {
    lua.bindClass<TweenUtils>("Client.Library.TweenUtils")
        .staticFunction("IntValueChange", &TweenUtils::IntValueChange)
        .staticFunction("IntValueChangeWithOwner",
                        [](int start, int end, float duration, ActionIntDelegate onUpdate, ActionDelegate onFinish,
                           engine::Component* owner) {
                            // The owner form is overloaded with a template, so its bare address
                            // would not name one function. The lambda fixes the signature, and the
                            // engine::Component pointer selects the non-template overload.
                            return TweenUtils::IntValueChangeWithOwner(start, end, duration, std::move(onUpdate),
                                                                       std::move(onFinish), owner);
                        })
        .staticFunction("DoNumber", &TweenUtils::DoNumber);
}
} // namespace
