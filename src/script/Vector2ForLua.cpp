/*
 * Exposes the mutable 2-component vector to Lua scripts, with conversion to and from glm::vec2.
 */
#include "script/Vector2ForLua.h"


#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindVector2ForLua) {
    using Client::Library::Vector2ForLua;
    using V = Vector2ForLua;
    // The three factories share one script name; each lambda picks one C++ overload, whose bare
    // address would be ambiguous.
    lua.bindClass<V>("Client.Library.Vector2ForLua")
        .constructor<>()
        .field("x", &V::x)
        .field("y", &V::y)
        .staticFunction("CreateVector2ForLua", [] { return V::CreateVector2ForLua(); })
        .staticFunction("CreateVector2ForLua", [](float x, float y) { return V::CreateVector2ForLua(x, y); })
        .staticFunction("CreateVector2ForLua", [](const glm::vec2& v) { return V::CreateVector2ForLua(v); })
        .method("ToVector2", &V::ToVector2);
}
} // namespace
