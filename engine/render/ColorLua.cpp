// Lua bindings: value types of the engine.
#include "engine/render/Color.h"

#include "engine/lua/Lua.h"
#include "engine/render/Rect.h"

namespace {
VESK_LUA_BINDINGS(bindEngineValues) {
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
    lua.bindClass<engine::Color>("Engine.Color")
        .constructor<float, float, float, float>()
        .field("r", &engine::Color::r)
        .field("g", &engine::Color::g)
        .field("b", &engine::Color::b)
        .field("a", &engine::Color::a);
    lua.bindClass<engine::Rect>("Engine.Rect")
        .constructor<float, float, float, float>()
        .field("x", &engine::Rect::x)
        .field("y", &engine::Rect::y)
        .field("width", &engine::Rect::width)
        .field("height", &engine::Rect::height)
        .property("center", &engine::Rect::center)
        .property("min", &engine::Rect::min)
        .property("max", &engine::Rect::max)
        .method("Contains", &engine::Rect::contains);
}
} // namespace
