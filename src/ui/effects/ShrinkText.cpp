/*
 * Builds the text mesh in two steps that share the cached generator: _UseFitSettings leaves the
 * chosen layout in it, then addGeneratedQuads turns that into quads.
 */
#include "ui/effects/ShrinkText.h"

#include "engine/core/Serialized.h"
#include "engine/core/Utf16.h"
#include "engine/ui/RectTransform.h"

void ShrinkText::_UseFitSettings() {
    const engine::ui::RectTransform* rt = rectTransform();
    auto settings = generationSettings(rt ? rt->rect().size() : glm::vec2(0.0f));
    settings.resizeTextForBestFit = false;
    engine::ui::TextGenerator& generator = cachedTextGenerator();
    if (!resizeTextForBestFit()) {
        generator.populate(text(), settings);
        return;
    }
    const int length = static_cast<int>(engine::utf16Length(text()));
    for (int size = resizeTextMaxSize(); size >= resizeTextMinSize(); --size) {
        settings.fontSize = size;
        generator.populate(text(), settings);
        // Returning at once matters, because the generator must still hold this size's result when
        // the quads are added.
        if (generator.characterCountVisible() == length) return;
    }
}

void ShrinkText::onPopulateMesh(engine::ui::MeshBuilder& mesh) {
    mesh.clear();
    // Without a font the mesh stays empty, as it was cleared first.
    if (!font()) return;
    _UseFitSettings();
    addGeneratedQuads(mesh);
}

VESK_SERIALIZED_COMPONENT(ShrinkText, "ShrinkText", engine::ui::Text) {}
