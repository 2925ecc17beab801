#pragma once
// ScrollView: a viewport onto a larger content rectangle that the pointer
// drags, the scroll wheel moves and, after release, inertia carries on. The
// content's place is kept as its anchored position; the extents compared are
// boxes in the view rectangle's local space (the view rectangle is the
// viewport, else the view's own rect transform).
//
// Movement types: Unrestricted lets the content go anywhere; Clamped keeps
// its box over the view's box; Elastic lets a drag pull it past an edge by
// the rubber band (1 - 1 / (|over| * 0.55 / viewSize + 1)) * viewSize and,
// once released, springs it back by a smooth damp of `elasticity` seconds.
// Inertia multiplies the velocity by decelerationRate per second of
// unscaled time and stops an axis below 1 unit per second.
//
// The late step (every frame after the updates) runs on the unscaled frame
// time, so a paused or slowed game still scrolls. A derived view can change
// how the content is placed (setContentAnchoredPosition), how the boxes are
// measured (updateBounds), how far the content is out of bounds
// (calculateOffset) and how the drag's velocity is followed (updateVelocity).
#include "engine/core/Bounds3.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/controls/Scrollbar.h"
#include "engine/ui/mesh/CanvasUpdateRegistry.h"

#include <glm/glm.hpp>

#include <memory>

namespace engine::ui {

class ScrollView : public UIBehaviour,
                   public CanvasElement,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    enum class ScrollbarVisibility { Permanent, AutoHide, AutoHideAndExpandViewport };
    using ValueChangedEvent = UiEvent<glm::vec2>;

    ScrollView() : m_onValueChanged(std::make_shared<ValueChangedEvent>()) {}
    // A copy starts with no listeners of its own (listeners are set by code).
    ScrollView(const ScrollView& o);
    ~ScrollView() override;

    RectTransform* content() const { return m_content.get(); }
    void setContent(RectTransform* c);
    RectTransform* viewport() const { return m_viewport.get(); }
    void setViewport(RectTransform* v);
    bool horizontal() const { return m_horizontal; }
    void setHorizontal(bool v) { m_horizontal = v; }
    bool vertical() const { return m_vertical; }
    void setVertical(bool v) { m_vertical = v; }
    MovementType movementType() const { return m_movementType; }
    void setMovementType(MovementType t) { m_movementType = t; }
    // Seconds of the spring that brings an elastic content back.
    float elasticity() const { return m_elasticity; }
    void setElasticity(float s) { m_elasticity = s; }
    bool inertia() const { return m_inertia; }
    void setInertia(bool v) { m_inertia = v; }
    // Fraction of the velocity left after one second (0..1).
    float decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(float r) { m_decelerationRate = r; }
    // Units moved per unit of scroll-wheel delta.
    float scrollSensitivity() const { return m_scrollSensitivity; }
    void setScrollSensitivity(float s) { m_scrollSensitivity = s; }

    Scrollbar* horizontalScrollbar() const { return m_horizontalScrollbar.get(); }
    void setHorizontalScrollbar(Scrollbar* s);
    Scrollbar* verticalScrollbar() const { return m_verticalScrollbar.get(); }
    void setVerticalScrollbar(Scrollbar* s);
    ScrollbarVisibility horizontalScrollbarVisibility() const { return m_hVisibility; }
    void setHorizontalScrollbarVisibility(ScrollbarVisibility v);
    ScrollbarVisibility verticalScrollbarVisibility() const { return m_vVisibility; }
    void setVerticalScrollbarVisibility(ScrollbarVisibility v);
    // Room between the viewport and a shown scrollbar (AutoHideAndExpandViewport).
    float horizontalScrollbarSpacing() const { return m_hSpacing; }
    void setHorizontalScrollbarSpacing(float s);
    float verticalScrollbarSpacing() const { return m_vSpacing; }
    void setVerticalScrollbarSpacing(float s);

    // Told the normalised position after every frame in which the content's
    // place or either box changed (drag, inertia and elastic return alike).
    const std::shared_ptr<ValueChangedEvent>& onValueChanged() const { return m_onValueChanged; }

    glm::vec2 velocity() const { return m_velocity; }
    void setVelocity(const glm::vec2& v) { m_velocity = v; }
    bool isDragging() const { return m_dragging; }

    // 0 when the content's left (bottom) edge meets the view's, 1 when its
    // right (top) edge does; a content no larger than the view reads 0, or 1
    // when it hangs past the view's start edge.
    glm::vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void setNormalizedPosition(const glm::vec2& p);
    float horizontalNormalizedPosition() const;
    void setHorizontalNormalizedPosition(float v) { setNormalizedPosition(v, 0); }
    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float v) { setNormalizedPosition(v, 1); }

    virtual void stopMovement() { m_velocity = {0, 0}; }
    // The rect transform the boxes are measured in.
    RectTransform* viewRect() const;
    const Bounds3& contentBounds() const { return m_contentBounds; }
    const Bounds3& viewBounds() const { return m_viewBounds; }

    // The rubber band: how far a content pulled overStretching past an edge
    // of a view of viewSize shows past it.
    static float rubberDelta(float overStretching, float viewSize);

    // Handlers (the event system calls them; scripts and derived views may too).
    virtual void onInitializePotentialDrag(PointerEventData& e);
    virtual void onBeginDrag(PointerEventData& e);
    virtual void onDrag(PointerEventData& e);
    virtual void onEndDrag(PointerEventData& e);
    virtual void onScroll(PointerEventData& e);
    void handleInitializePotentialDrag(PointerEventData& e) override { onInitializePotentialDrag(e); }
    void handleBeginDrag(PointerEventData& e) override { onBeginDrag(e); }
    void handleDrag(PointerEventData& e) override { onDrag(e); }
    void handleEndDrag(PointerEventData& e) override { onEndDrag(e); }
    void handleScroll(PointerEventData& e) override { onScroll(e); }

    // Active and enabled, with a content.
    virtual bool isActiveView() const { return isActiveAndEnabled() && m_content; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void lateUpdate() override;
    void onRectTransformDimensionsChange() override { setDirty(); }

    // Canvas update: at PostLayout the boxes and the scrollbars are brought
    // up to date (the late step still tells listeners of what changed).
    void rebuild(CanvasUpdateStage stage) override;
    bool isDestroyedElement() const override;
    Transform* elementTransform() const override;

protected:
    // Places the content (every drag, scroll, inertia and elastic step).
    virtual void setContentAnchoredPosition(const glm::vec2& position);
    // Measures m_viewBounds and m_contentBounds.
    virtual void updateBounds();
    // How far the content box moved by delta would have to move back to be
    // inside the view box on the scrolled axes (zero when Unrestricted).
    virtual glm::vec2 calculateOffset(const glm::vec2& delta) const;
    // While dragging: the velocity follows the measured one by dt * 10.
    virtual void updateVelocity(const glm::vec2& measured, float dt);
    // Asks the canvas update for a PostLayout pass.
    void setDirty();
    void updatePrevData();
    void updateScrollbars(const glm::vec2& offset);

    Bounds3 m_contentBounds;
    Bounds3 m_viewBounds;
    glm::vec2 m_velocity{0.0f};
    bool m_dragging = false;
    glm::vec2 m_pointerStartLocalCursor{0.0f};
    glm::vec2 m_contentStartPosition{0.0f};
    glm::vec2 m_prevPosition{0.0f};
    Bounds3 m_prevContentBounds;
    Bounds3 m_prevViewBounds;

private:
    void setNormalizedPosition(float value, int axis);
    void updateScrollbarVisibility();
    void onScrollbarValue(int axis, float value);
    void linkScrollbar(int axis, Scrollbar* s);
    void unlinkScrollbars();

    Ref<RectTransform> m_content;
    Ref<RectTransform> m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    MovementType m_movementType = MovementType::Elastic;
    float m_elasticity = 0.1f;
    bool m_inertia = true;
    float m_decelerationRate = 0.135f;
    float m_scrollSensitivity = 1.0f;
    Ref<Scrollbar> m_horizontalScrollbar;
    Ref<Scrollbar> m_verticalScrollbar;
    ScrollbarVisibility m_hVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility m_vVisibility = ScrollbarVisibility::Permanent;
    float m_hSpacing = 0;
    float m_vSpacing = 0;
    int m_hListener = 0;
    int m_vListener = 0;
    bool m_settingFromScrollbar = false;
    std::shared_ptr<ValueChangedEvent> m_onValueChanged;
};

} // namespace engine::ui
