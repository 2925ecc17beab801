#include "engine/ui/MeshEffect.h"

#include "engine/core/SceneObject.h"

namespace engine::ui {

Graphic* MeshEffect::graphic() const {
    Graphic* g = m_graphic.get();
    if (!g) {
        g = getComponent<Graphic>();
        m_graphic = Ref<Graphic>(g);
    }
    return g;
}

void MeshEffect::onEnable() {
    if (Graphic* g = graphic()) g->setVerticesDirty();
}

void MeshEffect::onDisable() {
    if (Graphic* g = graphic()) g->setVerticesDirty();
}

} // namespace engine::ui
