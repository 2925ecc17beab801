#pragma once
// Scrollbar: a handle that slides along its container (the handle's parent
// rectangle). `value` (0..1) is where the handle sits, `size` (0..1) how much
// of the container it covers; with numberOfSteps of 2 or more the value
// snaps to that many evenly spaced stops. The handle's anchors are set from
// value and size along the direction's axis: for LeftToRight and BottomToTop
// anchorMin = value * (1 - size), anchorMax = anchorMin + size; the reversed
// directions mirror that (anchorMax = 1 - value * (1 - size)). Dragging the
// handle with the primary button moves the value; a change tells
// onValueChanged.
#include "engine/ui/controls/SlideDirection.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

#include <memory>

namespace engine::ui {

class Scrollbar : public Selectable,
                  public InitializePotentialDragHandler,
                  public BeginDragHandler,
                  public DragHandler {
public:
    using Direction = SlideDirection;
    using ValueChangedEvent = UiEvent<float>;

    Scrollbar() : m_onValueChanged(std::make_shared<ValueChangedEvent>()) {}
    // A copy starts with no listeners of its own.
    Scrollbar(const Scrollbar& o);

    RectTransform* handleRect() const { return m_handleRect.get(); }
    void setHandleRect(RectTransform* r);
    Direction direction() const { return m_direction; }
    void setDirection(Direction d);
    int axis() const { return slideAxis(m_direction); }
    bool reversed() const { return slideReversed(m_direction); }

    float value() const;
    void setValue(float v) { set(v, true); }
    void setValueWithoutNotify(float v) { set(v, false); }
    float size() const { return m_size; }
    void setSize(float s);
    int numberOfSteps() const { return m_numberOfSteps; }
    void setNumberOfSteps(int n);
    const std::shared_ptr<ValueChangedEvent>& onValueChanged() const { return m_onValueChanged; }

    void handleInitializePotentialDrag(PointerEventData& e) override;
    void handleBeginDrag(PointerEventData& e) override;
    void handleDrag(PointerEventData& e) override;

    void onEnable() override;
    void onRectTransformDimensionsChange() override { updateVisuals(); }

    // Places the handle for the current value and size.
    void updateVisuals();

private:
    void set(float v, bool notify);
    float stepped(float v) const;

    Ref<RectTransform> m_handleRect;
    Direction m_direction = Direction::LeftToRight;
    float m_value = 0;
    float m_size = 0.2f;
    int m_numberOfSteps = 0;
    glm::vec2 m_pressOffset{0.0f};
    std::shared_ptr<ValueChangedEvent> m_onValueChanged;
};

} // namespace engine::ui
