#pragma once
// Slider: a value between minValue and maxValue (whole numbers when
// wholeNumbers is set) shown by a fill rectangle and a handle. The
// normalised value n = (value - min) / (max - min) sets, along the
// direction's axis, the fill's anchors to 0..n (LeftToRight, BottomToTop)
// or 1-n..1 (RightToLeft, TopToBottom), and the handle's anchors both to n
// (or 1 - n). A press or drag with the primary button takes the value from
// the pointer's place in the handle's container (the handle's parent
// rectangle; the fill's parent without a handle). A change tells
// onValueChanged.
#include "engine/ui/controls/SlideDirection.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

#include <memory>

namespace engine::ui {

class Slider : public Selectable, public InitializePotentialDragHandler, public DragHandler {
public:
    using Direction = SlideDirection;
    using ValueChangedEvent = UiEvent<float>;

    Slider() : m_onValueChanged(std::make_shared<ValueChangedEvent>()) {}
    // A copy starts with no listeners of its own.
    Slider(const Slider& o);

    RectTransform* fillRect() const { return m_fillRect.get(); }
    void setFillRect(RectTransform* r);
    RectTransform* handleRect() const { return m_handleRect.get(); }
    void setHandleRect(RectTransform* r);
    Direction direction() const { return m_direction; }
    void setDirection(Direction d);
    int axis() const { return slideAxis(m_direction); }
    bool reversed() const { return slideReversed(m_direction); }

    float minValue() const { return m_minValue; }
    void setMinValue(float v);
    float maxValue() const { return m_maxValue; }
    void setMaxValue(float v);
    bool wholeNumbers() const { return m_wholeNumbers; }
    void setWholeNumbers(bool v);
    // Clamped into [min, max] (either order) and rounded when wholeNumbers.
    float value() const;
    void setValue(float v) { set(v, true); }
    void setValueWithoutNotify(float v) { set(v, false); }
    // 0..1 between min and max; 0 when they are equal.
    float normalizedValue() const;
    void setNormalizedValue(float n);
    const std::shared_ptr<ValueChangedEvent>& onValueChanged() const { return m_onValueChanged; }

    void handlePointerDown(PointerEventData& e) override;
    void handleInitializePotentialDrag(PointerEventData& e) override;
    void handleDrag(PointerEventData& e) override;

    void onEnable() override;
    void onRectTransformDimensionsChange() override { updateVisuals(); }

    // Places the fill and the handle for the current value.
    void updateVisuals();

private:
    float clampValue(float v) const;
    void set(float v, bool notify);
    void updateDrag(PointerEventData& e);
    RectTransform* container() const;

    Ref<RectTransform> m_fillRect;
    Ref<RectTransform> m_handleRect;
    Direction m_direction = Direction::LeftToRight;
    float m_minValue = 0;
    float m_maxValue = 1;
    bool m_wholeNumbers = false;
    float m_value = 0;
    std::shared_ptr<ValueChangedEvent> m_onValueChanged;
};

} // namespace engine::ui
