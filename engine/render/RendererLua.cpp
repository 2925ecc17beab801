#include "engine/render/Renderer.h"

#include "engine/core/SceneObject.h"
#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineRenderer) {
    using engine::Renderer;
    lua.bindClass<Renderer>("Engine.Renderer")
        .base<engine::Component>()
        .property("sortingLayerID", &Renderer::sortingLayerID, &Renderer::setSortingLayerID)
        .property("sortingLayerName", &Renderer::sortingLayerName, &Renderer::setSortingLayerName)
        .property("sortingOrder", &Renderer::sortingOrder, &Renderer::setSortingOrder)
        .property("isPartOfStaticBatch", &Renderer::isPartOfStaticBatch);
}
} // namespace
