#include "engine/render/Renderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/render/SortingLayer.h"

#include <stdexcept>

namespace engine {

std::string Renderer::sortingLayerName() const { return ui::SortingLayer::idToName(m_sortingLayerID); }
void Renderer::setSortingLayerName(const std::string& name) { m_sortingLayerID = ui::SortingLayer::nameToID(name); }

void StaticBatching::combine(SceneObject* root) {
    if (!root || root->isDestroyed()) throw std::invalid_argument("StaticBatching.combine: root is null");
    for (Renderer* r : root->getComponentsInChildren<Renderer>(true)) r->setStaticBatchRoot(root);
}

} // namespace engine

VESK_SERIALIZED_COMPONENT(engine::Renderer, "Engine.Renderer") {
    fields.add("sortingLayerID", &engine::Renderer::sortingLayerID, &engine::Renderer::setSortingLayerID)
        .add("sortingOrder", &engine::Renderer::sortingOrder, &engine::Renderer::setSortingOrder);
}
