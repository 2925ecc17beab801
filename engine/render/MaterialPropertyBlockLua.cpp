#include "engine/render/MaterialPropertyBlock.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineMaterialPropertyBlock) {
    using engine::MaterialPropertyBlock;
    using B = MaterialPropertyBlock;
    using engine::Texture;
    using S = const std::string&;
    lua.bindClass<B>("Engine.MaterialPropertyBlock")
        .constructor<>()
        .property("isEmpty", &B::isEmpty)
        .method("Clear", &B::clear)
        .method("SetFloat", static_cast<void (B::*)(S, float)>(&B::setFloat))
        .method("SetFloat", static_cast<void (B::*)(int, float)>(&B::setFloat))
        .method("GetFloat", static_cast<float (B::*)(S) const>(&B::getFloat))
        .method("GetFloat", static_cast<float (B::*)(int) const>(&B::getFloat))
        .method("SetInt", static_cast<void (B::*)(S, int)>(&B::setInt))
        .method("SetInt", static_cast<void (B::*)(int, int)>(&B::setInt))
        .method("GetInt", static_cast<int (B::*)(S) const>(&B::getInt))
        .method("GetInt", static_cast<int (B::*)(int) const>(&B::getInt))
        .method("SetVector", static_cast<void (B::*)(S, const glm::vec4&)>(&B::setVector))
        .method("SetVector", static_cast<void (B::*)(int, const glm::vec4&)>(&B::setVector))
        .method("GetVector", static_cast<glm::vec4 (B::*)(S) const>(&B::getVector))
        .method("GetVector", static_cast<glm::vec4 (B::*)(int) const>(&B::getVector))
        .method("SetColor", static_cast<void (B::*)(S, const engine::Color&)>(&B::setColor))
        .method("SetColor", static_cast<void (B::*)(int, const engine::Color&)>(&B::setColor))
        .method("GetColor", static_cast<engine::Color (B::*)(S) const>(&B::getColor))
        .method("GetColor", static_cast<engine::Color (B::*)(int) const>(&B::getColor))
        .method("SetTexture", static_cast<void (B::*)(S, std::shared_ptr<Texture>)>(&B::setTexture))
        .method("SetTexture", static_cast<void (B::*)(int, std::shared_ptr<Texture>)>(&B::setTexture))
        .method("GetTexture", static_cast<std::shared_ptr<Texture> (B::*)(S) const>(&B::getTexture))
        .method("GetTexture", static_cast<std::shared_ptr<Texture> (B::*)(int) const>(&B::getTexture))
        .method("HasProperty", static_cast<bool (B::*)(S) const>(&B::hasProperty))
        .method("HasProperty", static_cast<bool (B::*)(int) const>(&B::hasProperty));
}
} // namespace
