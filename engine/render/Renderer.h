#pragma once
// Renderer: the part of a drawing component (mesh, sprite, particles, line,
// trail) that places its drawing among the others: a sorting layer (an id
// of engine::ui::SortingLayer) and a sorting order within it. The headless
// renderer draws nothing; these are the values draw order is decided by.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/MaterialPropertyBlock.h"

#include <string>

namespace engine {

class SceneObject;

class Renderer : public Component {
public:
    int sortingLayerID() const { return m_sortingLayerID; }
    void setSortingLayerID(int id) { m_sortingLayerID = id; }
    // By name; an unknown name selects the Default layer (id 0).
    std::string sortingLayerName() const;
    void setSortingLayerName(const std::string& name);
    int sortingOrder() const { return m_sortingOrder; }
    void setSortingOrder(int order) { m_sortingOrder = order; }

    // Values drawn on top of the materials' own; an empty block removes them.
    void setPropertyBlock(const MaterialPropertyBlock& block) { m_block = block; }
    // Copies the renderer's values into block (empty when it has none).
    void getPropertyBlock(MaterialPropertyBlock& block) const { block = m_block; }
    bool hasPropertyBlock() const { return !m_block.isEmpty(); }

    // Set by static batching: the root the renderer was combined under.
    bool isPartOfStaticBatch() const { return static_cast<bool>(m_staticBatchRoot); }
    SceneObject* staticBatchRoot() const { return m_staticBatchRoot.get(); }
    void setStaticBatchRoot(SceneObject* root) { m_staticBatchRoot = root; }

private:
    int m_sortingLayerID = 0;
    int m_sortingOrder = 0;
    Ref<SceneObject> m_staticBatchRoot;
    MaterialPropertyBlock m_block;
};

class StaticBatching {
public:
    // Combines the renderers on root and all its descendants, inactive ones
    // included, into one static batch under root. A null root throws
    // std::invalid_argument.
    static void combine(SceneObject* root);
};

} // namespace engine
