// The engine's value types as scripts see them: vectors and quaternions
// with their components as fields. They go to Lua as copies.
#include "script/LuaBindingUnits.h"

#include "engine/lua/Lua.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {
VESK_LUA_BINDINGS(bindEngineValueTypes) {
    namespace d = engine::lua::detail;
    lua.bindClass<glm::vec2>("Engine.Vector2")
        .constructor<float, float>()
        .field("x", &glm::vec2::x)
        .field("y", &glm::vec2::y);
    lua.bindClass<glm::vec3>("Engine.Vector3")
        .constructor<float, float, float>()
        .field("x", &glm::vec3::x)
        .field("y", &glm::vec3::y)
        .field("z", &glm::vec3::z);
    lua.bindClass<glm::vec4>("Engine.Vector4")
        .constructor<float, float, float, float>()
        .field("x", &glm::vec4::x)
        .field("y", &glm::vec4::y)
        .field("z", &glm::vec4::z)
        .field("w", &glm::vec4::w);
    lua.bindClass<glm::quat>("Engine.Quaternion")
        .field("x", &glm::quat::x)
        .field("y", &glm::quat::y)
        .field("z", &glm::quat::z)
        .field("w", &glm::quat::w);
    // Quaternion(x, y, z, w): the scalar part last, as scripts write it.
    d::addConstructor(lua.luaState(), d::classOf<glm::quat>(lua.luaState()),
                      d::makeFree([](float x, float y, float z, float w) { return std::make_shared<glm::quat>(w, x, y, z); }));
    lua.bindClass<glm::u8vec4>("Engine.Color32")
        .field("r", &glm::u8vec4::r)
        .field("g", &glm::u8vec4::g)
        .field("b", &glm::u8vec4::b)
        .field("a", &glm::u8vec4::a);
}
} // namespace

void Client::Library::LuaBindingUnits::EngineValues() {}
