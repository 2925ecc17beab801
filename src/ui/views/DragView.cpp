/*
 * Drags layers vertically within a view and lets them coast after release. A press stops the
 * motion, OnBeginDrag records where pointer and content started, and OnDrag derives the wanted
 * position from those and corrects it at the view's edges. lateUpdate measures the speed during a
 * drag and afterwards uses it up, moving the layers through the same SetContentAnchoredPosition.
 * CalculateOffset only reads the stored bounds, so UpdateBounds has to run before it whenever
 * something may have moved.
 */
#include "ui/views/DragView.h"

#include "engine/core/Serialized.h"
#include "engine/runtime/Time.h"
#include "engine/ui/RectGeometry.h"
#include "engine/ui/layout/LayoutRebuild.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Client::Library {

using engine::Bounds3;
using engine::ui::PointerButton;
using engine::ui::PointerEventData;

bool DragView::equal(const glm::vec2& a, const glm::vec2& b) {
    const glm::vec2 d = a - b;
    return d.x * d.x + d.y * d.y < kEqualSquared;
}

namespace {
bool equalBox(const Bounds3& a, const Bounds3& b) {
    const glm::vec3 c = a.center - b.center, s = a.size() - b.size();
    return glm::dot(c, c) < DragView::kEqualSquared && glm::dot(s, s) < DragView::kEqualSquared;
}
} // namespace

bool DragView::IsActive() const { return isActive() && m_Content; }

engine::ui::RectTransform* DragView::viewRect() {
    if (!m_ViewRect) {
        // Without a viewport the component's own rectangle serves as the view. The choice is kept
        // and made again only while the reference is empty.
        engine::ui::RectTransform* r = m_Viewport.get();
        if (!r) r = engine::ui::asRect(transform());
        m_ViewRect = engine::Ref<engine::ui::RectTransform>(r);
    }
    return m_ViewRect.get();
}

void DragView::UpdateBounds() {
    engine::ui::RectTransform* vr = viewRect();
    if (!vr) return;
    const engine::Rect r = vr->rect();
    m_ViewBounds = Bounds3(glm::vec3(r.center(), 0), glm::vec3(r.width, r.height, 0));
    engine::ui::RectTransform* c = m_Content.get();
    if (!c) {
        m_ContentBounds = Bounds3();
        return;
    }
    m_Corners = c->worldCorners();
    // Content and view may differ in scale or rotation, so the corners are brought into the view's
    // local space and boxed there; only then can the two bounds be compared.
    const glm::mat4 toView = vr->worldToLocalMatrix();
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const glm::vec3& w : m_Corners) {
        const glm::vec3 p(toView * glm::vec4(w, 1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    Bounds3 b = Bounds3::fromMinMax(lo, hi);
    glm::vec3 centre = b.center, size = b.size();
    for (int axis = 0; axis < 2; ++axis) {
        // Content smaller than the view is padded to the view's size, so it has no room to scroll
        // on that axis. The pivot decides where the padding goes: a view 500 high, content 300
        // high and pivot y of 1 give an excess of 200, the centre drops by 100 and the top edge
        // stays where it was.
        const float excess = m_ViewBounds.size()[axis] - size[axis];
        if (excess > 0) {
            centre[axis] -= excess * (c->pivot()[axis] - 0.5f);
            size[axis] = m_ViewBounds.size()[axis];
        }
    }
    m_ContentBounds = Bounds3(centre, size);
}

glm::vec2 DragView::CalculateOffset(const glm::vec2& delta) const {
    // The edges are tested as they would be after the move. With the view's top at 250, the
    // content's top at 260 and a delta of -30, the top would end at 230, so the offset is +20 and
    // closes the gap exactly. The horizontal offset is zero in every case.
    const float bottom = m_ContentBounds.min().y + delta.y, top = m_ContentBounds.max().y + delta.y;
    const float viewBottom = m_ViewBounds.min().y, viewTop = m_ViewBounds.max().y;
    if (top < viewTop) return {0, viewTop - top};
    if (bottom > viewBottom) return {0, viewBottom - bottom};
    return {0, 0};
}

void DragView::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    m_Velocity = {0, 0};
}

void DragView::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsActive()) return;
    UpdateBounds();
    // This start value remains if the pointer cannot be mapped into the view's rectangle.
    m_PointerStartLocalCursor = {0, 0};
    if (auto p = engine::ui::RectGeometry::screenPointToLocalPointInRectangle(*viewRect(), e.position,
                                                                              e.pressEventCamera()))
        m_PointerStartLocalCursor = *p;
    m_ContentStartPosition = m_Content->anchoredPosition();
    m_Dragging = true;
}

void DragView::OnDrag(PointerEventData& e) {
    if (!IsActive()) return;
    auto local = engine::ui::RectGeometry::screenPointToLocalPointInRectangle(*viewRect(), e.position,
                                                                              e.pressEventCamera());
    if (!local) return;
    UpdateBounds();
    // The position is computed from the start of the drag, not from the last event, so rounding
    // and edge corrections do not add up.
    glm::vec2 position = m_ContentStartPosition + (*local - m_PointerStartLocalCursor);
    // The bounds describe the content where it is now, so the delta must be taken from its current
    // position, not from the start of the drag.
    const glm::vec2 offset = CalculateOffset(position - m_Content->anchoredPosition());
    position += offset;
    SetContentAnchoredPosition(position, offset);
}

void DragView::OnEndDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    m_Dragging = false;
}

void DragView::SetContentAnchoredPosition(glm::vec2 position, glm::vec2) {
    // Keeping the content's own x makes the movement vertical only. The position is then written
    // to the slots alone; the content follows only if a slot drives its rectangle.
    if (engine::ui::RectTransform* c = m_Content.get()) position.x = c->anchoredPosition().x;
    for (const auto& ref : dragSlots) {
        DragSlot* slot = ref.get();
        if (!slot) continue;
        engine::ui::RectTransform* r = slot->rectTransform();
        if (r && !equal(r->anchoredPosition(), position))
            r->setAnchoredPosition({position.x, position.y * slot->velocityRate});
    }
    UpdateBounds();
}

void DragView::lateUpdate() {
    engine::ui::RectTransform* c = m_Content.get();
    if (!c) return;
    UpdateBounds();
    const float dt = engine::Time::unscaledDeltaTime();
    glm::vec2 offset = CalculateOffset({0, 0});
    if (!m_Dragging && (offset != glm::vec2(0) || m_Velocity != glm::vec2(0))) {
        glm::vec2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            // Raising the rate to the frame time makes the slowdown independent of the frame rate:
            // at a rate of 0.25, two frames of half a second each halve the speed, the same as one
            // second at 0.25.
            m_Velocity[axis] *= std::pow(m_DecelerationRate, dt);
            // Decay alone would never reach zero, so speeds below 1 unit per second are cut off to
            // end the coasting.
            if (std::fabs(m_Velocity[axis]) < 1) m_Velocity[axis] = 0;
            position[axis] += m_Velocity[axis] * dt;
        }
        if (m_Velocity != glm::vec2(0)) {
            offset = CalculateOffset(position - c->anchoredPosition());
            position += offset;
            SetContentAnchoredPosition(position, offset);
        }
    }
    if (m_Dragging) {
        // A frame of zero length measures no speed and keeps the previous
        // position, so the next frame measures the move over its own time.
        if (!(dt > 0)) return;
        const glm::vec2 measured = (c->anchoredPosition() - m_PrevPosition) / dt;
        // The speed is smoothed over about a tenth of a second. From 0 with 1000 measured and dt =
        // 0.02, the blend is 0.2 and the result 200; from 0.1 seconds upwards the measured speed
        // is taken whole.
        m_Velocity = m_Velocity + (measured - m_Velocity) * std::clamp(dt * 10.0f, 0.0f, 1.0f);
    }
    // The snapshot is taken last, because the speed above needs the position saved earlier.
    if (!equalBox(m_ViewBounds, m_PrevViewBounds) || !equalBox(m_ContentBounds, m_PrevContentBounds) ||
        !equal(c->anchoredPosition(), m_PrevPosition))
        UpdatePrevData();
}

void DragView::UpdatePrevData() {
    m_PrevPosition = m_Content ? m_Content->anchoredPosition() : glm::vec2(0);
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

// A disabled view stops at once and asks the layout above its rectangle to
// be laid out again.
void DragView::onDisable() {
    m_Velocity = {0, 0};
    engine::ui::LayoutRebuild::markForRebuild(engine::ui::asRect(transform()));
}

} // namespace Client::Library

// Only the setup is serialized; bounds, velocity and drag state are worked out while running.
VESK_SERIALIZED_COMPONENT(Client::Library::DragView, "Client.Library.DragView") {
    using V = Client::Library::DragView;
    fields.add("dragSlots", &V::dragSlots)
        .add("m_Content", &V::content, &V::setContent)
        .add("m_DecelerationRate", &V::decelerationRate, &V::setDecelerationRate)
        .add("m_Viewport", &V::viewport, &V::setViewport);
}
