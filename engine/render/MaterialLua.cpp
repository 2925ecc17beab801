#include "engine/render/Material.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineMaterial) {
    using namespace engine;
    lua.bindClass<Material>("Engine.Material")
        .base<Object>()
        .property("name", [](const Material& m) { return m.name(); })
        .property("shaderName", [](const Material& m) { return m.shaderName(); })
        .property("renderQueue", &Material::renderQueue, &Material::setRenderQueue)
        .method("SetFloat", &Material::setFloat)
        .method("GetFloat", &Material::getFloat)
        .method("SetInt", &Material::setInt)
        .method("GetInt", &Material::getInt)
        .method("SetVector", &Material::setVector)
        .method("GetVector", &Material::getVector)
        .method("SetColor", &Material::setColor)
        .method("GetColor", &Material::getColor)
        .method("HasProperty", &Material::hasProperty);
}
} // namespace
