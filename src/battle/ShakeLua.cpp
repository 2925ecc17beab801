/*
 * Exposes the shake settings to Lua; a script that writes initPos moves the centre from the next
 * target drawn onward.
 */
#include "battle/Shake.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindShake) {
    using Client::Library::Shake;
    lua.bindClass<Shake>("Client.Library.Shake")
        .base<engine::Component>()
        .field("xRange", &Shake::xRange)
        .field("yRange", &Shake::yRange)
        .field("zRange", &Shake::zRange)
        .field("speed", &Shake::speed)
        .field("initPos", &Shake::initPos);
}
} // namespace
