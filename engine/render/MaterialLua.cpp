#include "engine/render/Material.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineMaterial) {
    using engine::Material;
    using engine::Texture;
    using S = const std::string&;
    lua.bindClass<Material>("Engine.Material")
        .base<engine::Object>()
        .property("name", [](const Material& m) { return m.name(); })
        .property("shaderName", [](const Material& m) { return m.shaderName(); })
        .property("shader", &Material::shader)
        .property("renderQueue", &Material::renderQueue, &Material::setRenderQueue)
        .method("SetFloat", static_cast<void (Material::*)(S, float)>(&Material::setFloat))
        .method("SetFloat", static_cast<void (Material::*)(int, float)>(&Material::setFloat))
        .method("GetFloat", static_cast<float (Material::*)(S) const>(&Material::getFloat))
        .method("GetFloat", static_cast<float (Material::*)(int) const>(&Material::getFloat))
        .method("SetInt", static_cast<void (Material::*)(S, int)>(&Material::setInt))
        .method("SetInt", static_cast<void (Material::*)(int, int)>(&Material::setInt))
        .method("GetInt", static_cast<int (Material::*)(S) const>(&Material::getInt))
        .method("GetInt", static_cast<int (Material::*)(int) const>(&Material::getInt))
        .method("SetVector", static_cast<void (Material::*)(S, const glm::vec4&)>(&Material::setVector))
        .method("SetVector", static_cast<void (Material::*)(int, const glm::vec4&)>(&Material::setVector))
        .method("GetVector", static_cast<glm::vec4 (Material::*)(S) const>(&Material::getVector))
        .method("GetVector", static_cast<glm::vec4 (Material::*)(int) const>(&Material::getVector))
        .method("SetColor", static_cast<void (Material::*)(S, const engine::Color&)>(&Material::setColor))
        .method("SetColor", static_cast<void (Material::*)(int, const engine::Color&)>(&Material::setColor))
        .method("GetColor", static_cast<engine::Color (Material::*)(S) const>(&Material::getColor))
        .method("GetColor", static_cast<engine::Color (Material::*)(int) const>(&Material::getColor))
        .method("SetTexture", [](Material& m, S name, std::shared_ptr<Texture> t) { m.setTexture(name, std::move(t)); })
        .method("SetTexture", [](Material& m, int id, std::shared_ptr<Texture> t) { m.setTexture(id, std::move(t)); })
        .method("GetTexture", static_cast<std::shared_ptr<Texture> (Material::*)(S) const>(&Material::getTexture))
        .method("GetTexture", static_cast<std::shared_ptr<Texture> (Material::*)(int) const>(&Material::getTexture))
        .method("HasProperty", static_cast<bool (Material::*)(S) const>(&Material::hasProperty))
        .method("HasProperty", static_cast<bool (Material::*)(int) const>(&Material::hasProperty))
        .method("SetTextureOffset", &Material::setTextureOffset)
        .method("GetTextureOffset", &Material::getTextureOffset)
        .method("SetTextureScale", &Material::setTextureScale)
        .method("GetTextureScale", &Material::getTextureScale)
        .property("mainTexture", &Material::mainTexture, &Material::setMainTexture)
        .property("mainTextureOffset", &Material::mainTextureOffset, &Material::setMainTextureOffset)
        .property("mainTextureScale", &Material::mainTextureScale, &Material::setMainTextureScale);
}
} // namespace
