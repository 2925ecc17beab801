/*
 * Keeps an outlined graphic up to date: awake and onEnable select the material, and update pushes
 * the colour and makes the text rebuild after a move or a change of scale.
 */
#include "ui/effects/OutlineEx.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/core/Transform.h"

namespace Client::Library {

// Allocated once and never deleted, so it outlives every static object that might still use it at
// exit.
OutlineClassState& OutlineEx::sharedState() {
    static OutlineClassState* s = new OutlineClassState();
    return *s;
}

void OutlineEx::awake() {
    MeshEffect::awake();
    // Must come before UpdateMaterial, which multiplies the outline width by this factor.
    takeScreenFactor();
    UpdateMaterial();
}

void OutlineEx::onEnable() {
    MeshEffect::onEnable();
    UpdateMaterial();
}

void OutlineEx::update() {
    if (!EnableUpdate) return;
    engine::ui::Graphic* g = graphic();
    if (!g || !g->customMaterial()) return;
    pushColor();
    engine::Transform* t = transform();
    const glm::vec3 scale = t->lossyScale();
    const glm::vec3 pos = t->position();
    // Both remembered values start at (1, 1, 1), so the first frame that gets here normally counts
    // as a change.
    if (scale == lastScale && pos == lastPos) return;
    lastScale = scale;
    lastPos = pos;
    if (!m_Text) m_Text = engine::Ref<engine::ui::Text>(getComponent<engine::ui::Text>());
    if (engine::ui::Text* text = m_Text.get()) {
        text->setEnabled(false);
        text->setEnabled(true);
    }
}

} // namespace Client::Library

VESK_SERIALIZED_COMPONENT(Client::Library::OutlineEx, "Client.Library.OutlineEx") {
    using Client::Library::OutlineEx;
    fields.add("OutlineColor", &OutlineEx::OutlineColor)
        .add("OutlineWidth", &OutlineEx::OutlineWidth)
        .add("EnableUpdate", &OutlineEx::EnableUpdate)
        .add("m_shaderName", &OutlineEx::m_shaderName);
}
