#pragma once
// DragSlot: one layer moved by a DragView. The view gives it the drag
// position with the vertical coordinate multiplied by velocityRate, so a
// layer with rate 1 follows the finger and smaller rates lag behind.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

#include <glm/glm.hpp>

namespace Client::Library {

class DragSlot : public engine::Component {
public:
    float velocityRate = 1.0f;

    // The slot's own rect transform, looked up on the first read.
    engine::ui::RectTransform* rectTransform();
    void setRectTransform(engine::ui::RectTransform* r) { m_rect = engine::Ref<engine::ui::RectTransform>(r); }
    void SetLocalPositon(const glm::vec2& position);

private:
    engine::Ref<engine::ui::RectTransform> m_rect;
};

} // namespace Client::Library
