#include "engine/render/Shader.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineShader) {
    using engine::Shader;
    lua.bindClass<Shader>("Engine.Shader")
        .base<engine::Object>()
        .staticFunction("Find", &Shader::find)
        .staticFunction("PropertyToID", &Shader::propertyToID)
        .property("shaderName", [](const Shader& s) { return s.shaderName(); })
        .property("renderQueue", &Shader::renderQueue)
        .property("propertyCount", [](const Shader& s) { return static_cast<int>(s.properties().size()); })
        .method("HasProperty",
                [](const Shader& s, const std::string& name) { return s.findProperty(name) != nullptr; });
}
} // namespace
