#pragma once
// ScrollPositionController: turns drags on a viewport into a scroll
// position measured in data items (0 the first item) and animates it
// afterwards: rubber-band overscroll at the ends, inertia with exponential
// deceleration, snapping to the nearest item, eased automatic scrolls to an
// item, and a notice once the scroll has come to rest after a drag. It
// draws nothing; every new position goes to the position callback (a
// carousel view lays out its cells from it).
//
// It runs on the unscaled frame time and unscaled time, so it keeps
// working while game time is slowed or paused. Drags of other buttons than
// the primary one are ignored.
//
// Beyond what the rules need: a frame of no time leaves the velocity as it
// is (it would divide by zero), and an item count of 0 or less has no ring
// to wrap around (loop positions and the shortest way stay where they are).
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBehaviour.h"

#include <glm/vec2.hpp>

#include <functional>
#include <memory>

namespace Client::UI {

class ScrollPositionController : public engine::ui::UIBehaviour,
                                 public engine::ui::BeginDragHandler,
                                 public engine::ui::DragHandler,
                                 public engine::ui::EndDragHandler {
public:
    enum class ScrollDirection { Vertical = 0, Horizontal = 1 };
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    struct Snap {
        bool m_enable = true;
        float m_velocityThreshold = 0.5f; // items per second
        float m_duration = 0.3f;          // seconds
    };
    struct AutoScrollState {
        bool m_enable = false;
        float m_duration = 0;
        float m_startTime = 0; // unscaled seconds
        float m_endScrollPosition = 0;
    };

    using PositionCallback = std::function<void(float)>;
    using ItemCallback = std::function<void(int)>;

    // ---- settings (screen template) ----
    engine::Ref<engine::ui::RectTransform> m_viewport;
    ScrollDirection m_directionOfRecognize = ScrollDirection::Vertical;
    MovementType m_movementType = MovementType::Elastic;
    float m_scrollSensitivity = 1;
    bool m_inertia = true;
    float m_decelerationRate = 0.03f;
    Snap m_snap;
    int m_dataCount = 0;

    // ---- callbacks ----
    PositionCallback m_onUpdatePosition;
    ItemCallback m_onItemSelected;
    PositionCallback m_onScrollEnd;

    // ---- state ----
    glm::vec2 m_pointerStartLocalPosition{0.0f};
    float m_dragStartScrollPosition = 0;
    float m_currentScrollPosition = 0;
    bool m_dragging = false;
    bool m_endScroll = false;
    float m_velocity = 0;
    float m_prevScrollPosition = 0;
    std::shared_ptr<AutoScrollState> m_autoScrollState = std::make_shared<AutoScrollState>();

    // ---- for scripts ----
    void OnUpdatePosition(PositionCallback callback) { m_onUpdatePosition = std::move(callback); }
    void OnItemSelected(ItemCallback callback) { m_onItemSelected = std::move(callback); }
    void OnScrollEnd(PositionCallback callback) { m_onScrollEnd = std::move(callback); }
    void SetDataCount(int count) { m_dataCount = count; }
    // An eased scroll to the item over duration seconds (unscaled).
    void ScrollTo(int index, float duration);

    // ---- drags (the event system calls them; scripts may too) ----
    void OnBeginDrag(engine::ui::PointerEventData& e);
    void OnDrag(engine::ui::PointerEventData& e);
    void OnEndDrag(engine::ui::PointerEventData& e);
    void handleBeginDrag(engine::ui::PointerEventData& e) override { OnBeginDrag(e); }
    void handleDrag(engine::ui::PointerEventData& e) override { OnDrag(e); }
    void handleEndDrag(engine::ui::PointerEventData& e) override { OnEndDrag(e); }

    void update() override;

    // ---- the maths ----
    float GetViewportSize() const;
    // What brings p back into 0..count-1 (0 when unrestricted or inside).
    float CalculateOffset(float position) const;
    // (1 - 1 / (|over| * 0.55 / view + 1)) * view * sign(over), sign(0) = 1.
    static float RubberDelta(float overStretching, float viewSize);
    void UpdatePosition(float position);
    // position wrapped into the ring of length items (the fraction kept).
    static float GetLoopPosition(float position, int length);
    // The position of index reached by the shorter way along the ring.
    float CalculateClosestPosition(int index) const;
    static float EaseInOutCubic(float start, float end, float value);
};

} // namespace Client::UI
