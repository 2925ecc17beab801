#include "engine/render/Sprite.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineSprite) {
    using namespace engine;
    lua.bindClass<Sprite>("Engine.Sprite")
        .base<Object>()
        .property("name", [](const Sprite& s) { return s.name(); })
        .property("texture", [](const Sprite& s) { return s.texture(); })
        .property("rect", [](const Sprite& s) { return s.rect(); })
        .property("pivot", &Sprite::pivot)
        .property("pixelsPerUnit", &Sprite::pixelsPerUnit);
}
} // namespace
