// Engine value types that the render layer does not offer itself: the
// quaternion and the 8-bit colour, with their components as fields. They go
// to Lua as copies.

#include "engine/lua/Lua.h"
#include "engine/render/Color.h"

#include <glm/gtc/quaternion.hpp>

namespace {
VESK_LUA_BINDINGS(bindEngineValueTypes) {
    namespace d = engine::lua::detail;
    lua.bindClass<glm::quat>("Engine.Quaternion")
        .field("x", &glm::quat::x)
        .field("y", &glm::quat::y)
        .field("z", &glm::quat::z)
        .field("w", &glm::quat::w);
    // Quaternion(x, y, z, w): the scalar part last, as scripts write it.
    d::addConstructor(lua.luaState(), d::classOf<glm::quat>(lua.luaState()),
                      d::makeFree(
                          [](float x, float y, float z, float w) { return std::make_shared<glm::quat>(w, x, y, z); }));
    lua.bindClass<engine::Color32>("Engine.Color32")
        .constructor<>()
        .field("r", &engine::Color32::r)
        .field("g", &engine::Color32::g)
        .field("b", &engine::Color32::b)
        .field("a", &engine::Color32::a);
}
} // namespace
