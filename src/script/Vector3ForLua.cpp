/*
 * Exposes the mutable 3-component vector to Lua scripts, with conversion to and from glm::vec3.
 */
#include "script/Vector3ForLua.h"


#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindVector3ForLua) {
    using Client::Library::Vector3ForLua;
    using V = Vector3ForLua;
    // The three factories share one script name and differ in their arguments; each lambda picks
    // one C++ overload, whose bare address would be ambiguous.
    lua.bindClass<V>("Client.Library.Vector3ForLua")
        .constructor<>()
        .field("x", &V::x)
        .field("y", &V::y)
        .field("z", &V::z)
        .staticFunction("CreateVector3ForLua", [] { return V::CreateVector3ForLua(); })
        .staticFunction("CreateVector3ForLua",
                        [](float x, float y, float z) { return V::CreateVector3ForLua(x, y, z); })
        .staticFunction("CreateVector3ForLua", [](const glm::vec3& v) { return V::CreateVector3ForLua(v); })
        .method("ToVector3", &V::ToVector3);
}
} // namespace
