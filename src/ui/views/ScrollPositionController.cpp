/*
 * Keeps one scroll position, which OnDrag sets from the pointer and update() moves by an eased
 * scroll or by inertia. Both go through UpdatePosition, which stores the value and then tells the
 * callback. ScrollTo only fills in the auto-scroll state; later update() calls do the moving, and
 * inertia waits while that state is enabled. OnEndDrag raises a flag that update() turns into the
 * scroll-end notice once the scroll is at rest.
 */
#include "ui/views/ScrollPositionController.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Serialized.h"
#include "engine/runtime/Time.h"
#include "engine/ui/RectGeometry.h"

#include <cmath>

namespace Client::UI {

namespace m = engine::math;

namespace {
constexpr float kMoved = 0.0001f; // below this an offset or a velocity counts as none
}

float ScrollPositionController::GetViewportSize() const {
    const engine::ui::RectTransform* v = m_viewport.get();
    if (!v) return 0;
    const engine::Rect r = v->rect();
    return m_directionOfRecognize == ScrollDirection::Horizontal ? r.width : r.height;
}

// The result is added to the position to reach the nearer end: with 5 items, -0.5 gives 0.5 and
// 4.75 gives -0.75.
float ScrollPositionController::CalculateOffset(float position) const {
    if (m_movementType == MovementType::Unrestricted) return 0;
    if (position < 0) return -position;
    if (position > static_cast<float>(m_dataCount - 1)) return static_cast<float>(m_dataCount - 1) - position;
    return 0;
}

// Grows ever more slowly and stays below viewSize: with viewSize 1, an overshoot of 1 gives about
// 0.35 and one of 10 about 0.85.
float ScrollPositionController::RubberDelta(float overStretching, float viewSize) {
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * m::signOf(overStretching);
}

void ScrollPositionController::UpdatePosition(float position) {
    // Stored before the call, so a callback that reads the controller sees the new position.
    m_currentScrollPosition = position;
    if (m_onUpdatePosition) {
        PositionCallback callback = m_onUpdatePosition; // it may replace itself
        callback(position);
    }
}

float ScrollPositionController::GetLoopPosition(float position, int length) {
    if (length <= 0) return position;
    const float n = static_cast<float>(length);
    // The shift by one makes -1 land on the last item: with 5 items, -1 gives 4 and -0.5 gives
    // 4.5, which lies between the last item and the first.
    if (position < 0) return (n - 1) + m::fmodKeepSign(position + 1, n);
    if (position > n - 1) return m::fmodKeepSign(position, n);
    return position;
}

float ScrollPositionController::CalculateClosestPosition(int index) const {
    if (m_dataCount <= 0) return static_cast<float>(index);
    const float count = static_cast<float>(m_dataCount);
    float diff = GetLoopPosition(static_cast<float>(index), m_dataCount) -
                 GetLoopPosition(m_currentScrollPosition, m_dataCount);
    // More than half the ring means the other way is shorter. With 10 items, position 9 and index
    // 1, the difference -8 becomes 2 and the result is 11, so the target may lie outside
    // 0..count-1.
    if (std::fabs(diff) > count * 0.5f) diff = m::signOf(-diff) * (count - std::fabs(diff));
    return m_currentScrollPosition + diff;
}

float ScrollPositionController::EaseInOutCubic(float start, float end, float value) {
    value /= 0.5f;
    end -= start;
    // Each half of the time covers half of the way: from 0 to 1, a value of 0.25 gives 0.0625 and
    // 0.75 gives 0.9375.
    if (value < 1) return end * 0.5f * value * value * value + start;
    value -= 2;
    return end * 0.5f * (value * value * value + 2) + start;
}

void ScrollPositionController::ScrollTo(int index, float duration) {
    m_velocity = 0;
    // The drag start doubles as the start of the eased scroll, so a call in the middle of a scroll
    // sets off again from where it stands.
    m_dragStartScrollPosition = m_currentScrollPosition;
    AutoScrollState& a = *m_autoScrollState;
    a.m_enable = true;
    a.m_duration = duration;
    a.m_startTime = engine::Time::unscaledTime();
    a.m_endScrollPosition = m_movementType == MovementType::Unrestricted ? CalculateClosestPosition(index)
                                                                         : static_cast<float>(index);
}

// ---- drags ----

void ScrollPositionController::OnBeginDrag(engine::ui::PointerEventData& e) {
    if (e.button != engine::ui::PointerButton::Left) return;
    m_pointerStartLocalPosition = glm::vec2(0.0f);
    if (const engine::ui::RectTransform* v = m_viewport.get())
        if (auto local = engine::ui::RectGeometry::screenPointToLocalPointInRectangle(*v, e.position,
                                                                                      e.pressEventCamera()))
            m_pointerStartLocalPosition = *local;
    // Together with the pointer's start point this is the anchor for OnDrag, which works from the
    // whole distance dragged and not from step to step.
    m_dragStartScrollPosition = m_currentScrollPosition;
    m_dragging = true;
}

void ScrollPositionController::OnDrag(engine::ui::PointerEventData& e) {
    if (e.button != engine::ui::PointerButton::Left || !m_dragging) return;
    const engine::ui::RectTransform* v = m_viewport.get();
    if (!v) return;
    auto local = engine::ui::RectGeometry::screenPointToLocalPointInRectangle(*v, e.position, e.pressEventCamera());
    if (!local) return;
    const glm::vec2 delta = *local - m_pointerStartLocalPosition;
    const float d = m_directionOfRecognize == ScrollDirection::Horizontal ? -delta.x : delta.y;
    // Dragging across the whole viewport moves m_scrollSensitivity items: 100 units on a viewport
    // of 400 with sensitivity 2 move half an item.
    const float raw = d / GetViewportSize() * m_scrollSensitivity + m_dragStartScrollPosition;
    const float offset = CalculateOffset(raw);
    float p = raw + offset;
    // raw + offset is already the end position; Elastic then lets it overshoot by a damped amount.
    // With sensitivity 1, raw -1 gives 0 and then about -0.35.
    if (m_movementType == MovementType::Elastic && std::fabs(offset) > kMoved)
        p -= RubberDelta(offset, m_scrollSensitivity);
    UpdatePosition(p);
}

void ScrollPositionController::OnEndDrag(engine::ui::PointerEventData& e) {
    if (e.button != engine::ui::PointerButton::Left) return;
    m_dragging = false;
    m_endScroll = true;
}

// ---- every frame ----

void ScrollPositionController::update() {
    const float dt = engine::Time::unscaledDeltaTime();
    const float off = CalculateOffset(m_currentScrollPosition);
    AutoScrollState& a = *m_autoScrollState;

    if (a.m_enable) {
        // The lower bound on the duration keeps a duration of 0 from dividing by zero.
        const float alpha = m::clamp01((engine::Time::unscaledTime() - a.m_startTime) /
                                       std::max(a.m_duration, m::kFloatTiny));
        UpdatePosition(m::lerp(m_dragStartScrollPosition, a.m_endScrollPosition, EaseInOutCubic(0, 1, alpha)));
        if (m::nearlyEqual(alpha, 1.0f)) {
            // Cleared before the callback runs, so the callback may call ScrollTo and its new
            // scroll stays enabled.
            a.m_enable = false;
            if (m_onItemSelected) {
                ItemCallback callback = m_onItemSelected;
                callback(m::roundToEvenInt(GetLoopPosition(a.m_endScrollPosition, m_dataCount)));
            }
        }
    } else if (!m_dragging && (std::fabs(off) > kMoved || std::fabs(m_velocity) > kMoved)) {
        float p = m_currentScrollPosition;
        if (m_movementType == MovementType::Elastic && std::fabs(off) > kMoved) {
            ScrollTo(m::roundToEvenInt(p + off), 0.35f);
        } else if (m_inertia) {
            // Raising the rate to dt makes the slowdown independent of the frame rate: at 0.03,
            // one second leaves 3% of the velocity, whether taken in one step or many.
            m_velocity *= std::pow(m_decelerationRate, dt);
            if (std::fabs(m_velocity) < 0.001f) m_velocity = 0;
            p += m_velocity * dt;
            if (m_snap.m_enable && std::fabs(m_velocity) < m_snap.m_velocityThreshold)
                ScrollTo(m::roundToEvenInt(m_currentScrollPosition), m_snap.m_duration);
        } else {
            m_velocity = 0;
        }
        // ScrollTo zeroes the velocity, so a frame that starts a spring-back or a snap makes no
        // inertia step, and the eased scroll begins from the unmoved position.
        if (std::fabs(m_velocity) > kMoved) {
            if (m_movementType == MovementType::Clamped) p += CalculateOffset(p);
            UpdatePosition(p);
        }
    } else if (m_endScroll && std::fabs(off) < kMoved && std::fabs(m_velocity) < kMoved && !a.m_enable) {
        // Lowered before the call, so one finished drag gives one notice.
        m_endScroll = false;
        if (m_onScrollEnd) {
            PositionCallback callback = m_onScrollEnd;
            callback(a.m_endScrollPosition);
        }
    }

    // A frame of no time gives no velocity (the step would divide by zero).
    if (!a.m_enable && m_dragging && m_inertia && dt > 0) {
        const float newVelocity = (m_currentScrollPosition - m_prevScrollPosition) / dt;
        // Blends towards the speed of this frame, by 20% at a dt of 0.02, so one uneven frame does
        // not decide the release speed.
        m_velocity = m::lerp(m_velocity, newVelocity, dt * 10);
    }
    // Must follow the velocity step, which would otherwise measure no movement.
    if (m_currentScrollPosition != m_prevScrollPosition) m_prevScrollPosition = m_currentScrollPosition;
}

} // namespace Client::UI

// The snap settings sit in a nested struct, so they are registered through getter and setter pairs
// under dotted names.
VESK_SERIALIZED_COMPONENT(Client::UI::ScrollPositionController, "Client.UI.ScrollPositionController") {
    using C = Client::UI::ScrollPositionController;
    fields.add("m_viewport", &C::m_viewport)
        .enumeration("m_directionOfRecognize", &C::m_directionOfRecognize,
                     {{"Vertical", C::ScrollDirection::Vertical}, {"Horizontal", C::ScrollDirection::Horizontal}})
        .enumeration("m_movementType", &C::m_movementType,
                     {{"Unrestricted", C::MovementType::Unrestricted},
                      {"Elastic", C::MovementType::Elastic},
                      {"Clamped", C::MovementType::Clamped}})
        .add("m_scrollSensitivity", &C::m_scrollSensitivity)
        .add("m_inertia", &C::m_inertia)
        .add("m_decelerationRate", &C::m_decelerationRate)
        .add(
            "m_snap.m_enable", [](const C& c) { return c.m_snap.m_enable; },
            [](C& c, bool v) { c.m_snap.m_enable = v; })
        .add(
            "m_snap.m_velocityThreshold", [](const C& c) { return c.m_snap.m_velocityThreshold; },
            [](C& c, float v) { c.m_snap.m_velocityThreshold = v; })
        .add(
            "m_snap.m_duration", [](const C& c) { return c.m_snap.m_duration; },
            [](C& c, float v) { c.m_snap.m_duration = v; })
        .add("m_dataCount", &C::m_dataCount);
}
