#include "engine/render/Texture.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineTextures) {
    using namespace engine;
    lua.bindClass<Texture>("Engine.Texture")
        .base<Object>()
        .property("name", [](const Texture& t) { return t.name(); })
        .property("width", &Texture::width)
        .property("height", &Texture::height);
    lua.bindClass<Texture2D>("Engine.Texture2D").base<Texture>();
    lua.bindClass<RenderTexture>("Engine.RenderTexture").base<Texture>();
}
} // namespace
