#pragma once
// DragView: turns vertical drags on a panel into vertical motion of its
// DragSlot layers. It behaves like a scroll view fixed to the vertical
// axis, always clamped to the content's extent, always coasting with
// inertia after release, and it never moves its content itself: every move
// goes to the slots, each taking (content x, y * velocityRate).
//
// The velocity is measured from the content's anchored position while
// dragging (so the layers coast only when the content moves with the drag,
// for example when it carries a slot of rate 1) and decays by
// decelerationRate per second of real time (unaffected by the time scale);
// an axis stops below 1 unit per second. While dragging, a frame of zero
// length measures nothing (the velocity is left as it was rather than
// divided by zero) and the move counts in the next frame's measure.
#include "ui/views/DragSlot.h"

#include "engine/core/Bounds3.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBehaviour.h"

#include <glm/glm.hpp>

#include <array>
#include <vector>

namespace Client::Library {

class DragView : public engine::ui::UIBehaviour,
                 public engine::ui::InitializePotentialDragHandler,
                 public engine::ui::BeginDragHandler,
                 public engine::ui::DragHandler,
                 public engine::ui::EndDragHandler {
public:
    // Two 2D vectors are equal below this squared distance.
    static constexpr float kEqualSquared = 9.99999944e-11f;

    std::vector<engine::Ref<DragSlot>> dragSlots;

    engine::ui::RectTransform* content() const { return m_Content.get(); }
    void setContent(engine::ui::RectTransform* c) { m_Content = engine::Ref<engine::ui::RectTransform>(c); }
    float decelerationRate() const { return m_DecelerationRate; }
    void setDecelerationRate(float r) { m_DecelerationRate = r; }
    engine::ui::RectTransform* viewport() const { return m_Viewport.get(); }
    void setViewport(engine::ui::RectTransform* v) { m_Viewport = engine::Ref<engine::ui::RectTransform>(v); }
    glm::vec2 velocity() const { return m_Velocity; }
    void setVelocity(const glm::vec2& v) { m_Velocity = v; }
    bool dragging() const { return m_Dragging; }
    const engine::Bounds3& contentBounds() const { return m_ContentBounds; }
    const engine::Bounds3& viewBounds() const { return m_ViewBounds; }

    virtual void LayoutComplete() {}
    virtual void GraphicUpdateComplete() {}
    virtual void StopMovement() { m_Velocity = {0, 0}; }
    virtual void OnInitializePotentialDrag(engine::ui::PointerEventData& e);
    virtual void OnBeginDrag(engine::ui::PointerEventData& e);
    virtual void OnEndDrag(engine::ui::PointerEventData& e);
    virtual void OnDrag(engine::ui::PointerEventData& e);
    virtual void SetContentAnchoredPosition(glm::vec2 position, glm::vec2 offset);
    // Active and enabled, with a content.
    virtual bool IsActive() const;

    void handleInitializePotentialDrag(engine::ui::PointerEventData& e) override { OnInitializePotentialDrag(e); }
    void handleBeginDrag(engine::ui::PointerEventData& e) override { OnBeginDrag(e); }
    void handleDrag(engine::ui::PointerEventData& e) override { OnDrag(e); }
    void handleEndDrag(engine::ui::PointerEventData& e) override { OnEndDrag(e); }

    void lateUpdate() override;
    void onDisable() override;

    // The clamp correction on the vertical axis of the content box moved by delta.
    glm::vec2 CalculateOffset(const glm::vec2& delta) const;
    static bool equal(const glm::vec2& a, const glm::vec2& b);

protected:
    engine::ui::RectTransform* viewRect();
    void UpdateBounds();
    void UpdatePrevData();

private:
    engine::Ref<engine::ui::RectTransform> m_Content;
    float m_DecelerationRate = 0.135f;
    engine::Ref<engine::ui::RectTransform> m_Viewport;
    glm::vec2 m_PointerStartLocalCursor{0.0f};
    glm::vec2 m_ContentStartPosition{0.0f};
    engine::Ref<engine::ui::RectTransform> m_ViewRect;
    engine::Bounds3 m_ContentBounds;
    engine::Bounds3 m_ViewBounds;
    glm::vec2 m_Velocity{0.0f};
    bool m_Dragging = false;
    glm::vec2 m_PrevPosition{0.0f};
    engine::Bounds3 m_PrevContentBounds;
    engine::Bounds3 m_PrevViewBounds;
    std::array<glm::vec3, 4> m_Corners{};
};

} // namespace Client::Library
