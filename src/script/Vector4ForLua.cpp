/*
 * Exposes the mutable 4-component vector to Lua scripts, with conversion to and from glm::vec4.
 */
#include "script/Vector4ForLua.h"


#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindVector4ForLua) {
    using Client::Library::Vector4ForLua;
    using V = Vector4ForLua;
    // The three factories share one script name and differ in their arguments: none, four floats
    // or a glm::vec4. Each lambda picks one overload, whose bare address would be ambiguous.
    lua.bindClass<V>("Client.Library.Vector4ForLua")
        .constructor<>()
        .field("x", &V::x)
        .field("y", &V::y)
        .field("z", &V::z)
        .field("w", &V::w)
        .staticFunction("CreateVector4ForLua", [] { return V::CreateVector4ForLua(); })
        .staticFunction("CreateVector4ForLua",
                        [](float x, float y, float z, float w) { return V::CreateVector4ForLua(x, y, z, w); })
        .staticFunction("CreateVector4ForLua", [](const glm::vec4& v) { return V::CreateVector4ForLua(v); })
        .method("ToVector4", &V::ToVector4);
}
} // namespace
