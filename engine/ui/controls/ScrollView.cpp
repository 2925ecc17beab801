#include "engine/ui/controls/ScrollView.h"

#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/runtime/Time.h"
#include "engine/ui/RectGeometry.h"
#include "engine/ui/controls/Scrollbar.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::ui {

namespace {
glm::vec2 xy(const glm::vec3& v) { return {v.x, v.y}; }
} // namespace

ScrollView::ScrollView(const ScrollView& o)
    : UIBehaviour(o), CanvasElement(o), m_content(o.m_content), m_viewport(o.m_viewport), m_horizontal(o.m_horizontal),
      m_vertical(o.m_vertical), m_movementType(o.m_movementType), m_elasticity(o.m_elasticity), m_inertia(o.m_inertia),
      m_decelerationRate(o.m_decelerationRate), m_scrollSensitivity(o.m_scrollSensitivity),
      m_horizontalScrollbar(o.m_horizontalScrollbar), m_verticalScrollbar(o.m_verticalScrollbar),
      m_hVisibility(o.m_hVisibility), m_vVisibility(o.m_vVisibility), m_hSpacing(o.m_hSpacing),
      m_vSpacing(o.m_vSpacing), m_onValueChanged(std::make_shared<ValueChangedEvent>()) {}

ScrollView::~ScrollView() { CanvasUpdateRegistry::unregister(this); }

void ScrollView::setContent(RectTransform* c) {
    m_content = Ref<RectTransform>(c);
    setDirty();
}

void ScrollView::setViewport(RectTransform* v) {
    m_viewport = Ref<RectTransform>(v);
    setDirty();
}

void ScrollView::setHorizontalScrollbar(Scrollbar* s) {
    if (isActiveAndEnabled()) linkScrollbar(0, nullptr);
    m_horizontalScrollbar = Ref<Scrollbar>(s);
    if (isActiveAndEnabled()) linkScrollbar(0, s);
    setDirty();
}

void ScrollView::setVerticalScrollbar(Scrollbar* s) {
    if (isActiveAndEnabled()) linkScrollbar(1, nullptr);
    m_verticalScrollbar = Ref<Scrollbar>(s);
    if (isActiveAndEnabled()) linkScrollbar(1, s);
    setDirty();
}

void ScrollView::setHorizontalScrollbarVisibility(ScrollbarVisibility v) {
    m_hVisibility = v;
    setDirty();
}
void ScrollView::setVerticalScrollbarVisibility(ScrollbarVisibility v) {
    m_vVisibility = v;
    setDirty();
}
void ScrollView::setHorizontalScrollbarSpacing(float s) {
    m_hSpacing = s;
    setDirty();
}
void ScrollView::setVerticalScrollbarSpacing(float s) {
    m_vSpacing = s;
    setDirty();
}

RectTransform* ScrollView::viewRect() const {
    if (RectTransform* v = m_viewport.get()) return v;
    return asRect(transform());
}

float ScrollView::rubberDelta(float overStretching, float viewSize) {
    if (viewSize == 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

void ScrollView::updateBounds() {
    RectTransform* vr = viewRect();
    if (!vr) return;
    const Rect r = vr->rect();
    m_viewBounds = Bounds3(glm::vec3(r.center(), 0), glm::vec3(r.width, r.height, 0));
    RectTransform* c = m_content.get();
    if (!c) {
        m_contentBounds = Bounds3();
        return;
    }
    const glm::mat4 toView = vr->worldToLocalMatrix();
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const glm::vec3& w : c->worldCorners()) {
        const glm::vec3 p = glm::vec3(toView * glm::vec4(w, 1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    Bounds3 b = Bounds3::fromMinMax(lo, hi);
    // A content smaller than the view counts as the view's size, grown away
    // from its pivot, so it rests where its pivot says.
    glm::vec3 centre = b.center, size = b.size();
    const glm::vec2 pivot = c->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = m_viewBounds.size()[axis] - size[axis];
        if (excess > 0) {
            centre[axis] -= excess * (pivot[axis] - 0.5f);
            size[axis] = m_viewBounds.size()[axis];
        }
    }
    m_contentBounds = Bounds3(centre, size);
}

glm::vec2 ScrollView::calculateOffset(const glm::vec2& delta) const {
    glm::vec2 offset(0.0f);
    if (m_movementType == MovementType::Unrestricted) return offset;
    glm::vec2 lo = xy(m_contentBounds.min()), hi = xy(m_contentBounds.max());
    const glm::vec2 vlo = xy(m_viewBounds.min()), vhi = xy(m_viewBounds.max());
    if (m_horizontal) {
        lo.x += delta.x;
        hi.x += delta.x;
        if (lo.x > vlo.x) offset.x = vlo.x - lo.x;
        else if (hi.x < vhi.x) offset.x = vhi.x - hi.x;
    }
    if (m_vertical) {
        lo.y += delta.y;
        hi.y += delta.y;
        if (hi.y < vhi.y) offset.y = vhi.y - hi.y;
        else if (lo.y > vlo.y) offset.y = vlo.y - lo.y;
    }
    return offset;
}

void ScrollView::setContentAnchoredPosition(const glm::vec2& position) {
    RectTransform* c = m_content.get();
    if (!c) return;
    const glm::vec2 current = c->anchoredPosition();
    glm::vec2 p = position;
    if (!m_horizontal) p.x = current.x;
    if (!m_vertical) p.y = current.y;
    if (p != current) {
        c->setAnchoredPosition(p);
        updateBounds();
    }
}

void ScrollView::updateVelocity(const glm::vec2& measured, float dt) {
    const float t = std::clamp(dt * 10.0f, 0.0f, 1.0f);
    m_velocity = m_velocity + (measured - m_velocity) * t;
}

void ScrollView::onInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    m_velocity = {0, 0};
}

void ScrollView::onBeginDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !isActiveView()) return;
    updateBounds();
    m_pointerStartLocalCursor = {0, 0};
    if (RectTransform* vr = viewRect())
        if (auto p = RectGeometry::screenPointToLocalPointInRectangle(*vr, e.position, e.pressEventCamera()))
            m_pointerStartLocalCursor = *p;
    m_contentStartPosition = m_content->anchoredPosition();
    m_dragging = true;
}

void ScrollView::onDrag(PointerEventData& e) {
    if (!m_dragging || e.button != PointerButton::Left || !isActiveView()) return;
    RectTransform* vr = viewRect();
    if (!vr) return;
    auto local = RectGeometry::screenPointToLocalPointInRectangle(*vr, e.position, e.pressEventCamera());
    if (!local) return;
    updateBounds();
    glm::vec2 position = m_contentStartPosition + (*local - m_pointerStartLocalCursor);
    const glm::vec2 offset = calculateOffset(position - m_content->anchoredPosition());
    position += offset;
    if (m_movementType == MovementType::Elastic) {
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0) position[axis] -= rubberDelta(offset[axis], m_viewBounds.size()[axis]);
    }
    setContentAnchoredPosition(position);
}

void ScrollView::onEndDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    m_dragging = false;
}

void ScrollView::onScroll(PointerEventData& e) {
    if (!isActiveView()) return;
    updateBounds();
    glm::vec2 delta = e.scrollDelta;
    // A one-axis view takes the larger of the two wheel axes.
    if (m_vertical && !m_horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (m_horizontal && !m_vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    const glm::vec2 current = m_content->anchoredPosition();
    glm::vec2 position = current - delta * m_scrollSensitivity;
    if (m_movementType == MovementType::Clamped) position += calculateOffset(position - current);
    setContentAnchoredPosition(position);
}

void ScrollView::lateUpdate() {
    RectTransform* c = m_content.get();
    if (!c) return;
    updateBounds();
    const float dt = Time::unscaledDeltaTime();
    glm::vec2 offset = calculateOffset({0, 0});
    if (!m_dragging && (offset != glm::vec2(0) || m_velocity != glm::vec2(0))) {
        glm::vec2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (m_movementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = m_velocity[axis];
                position[axis] = math::smoothDamp(position[axis], position[axis] + offset[axis], speed, m_elasticity,
                                                  dt);
                m_velocity[axis] = speed;
            } else if (m_inertia) {
                m_velocity[axis] *= std::pow(m_decelerationRate, dt);
                if (std::fabs(m_velocity[axis]) < 1) m_velocity[axis] = 0;
                position[axis] += m_velocity[axis] * dt;
            } else {
                m_velocity[axis] = 0;
            }
        }
        if (m_movementType == MovementType::Clamped) {
            offset = calculateOffset(position - c->anchoredPosition());
            position += offset;
        }
        setContentAnchoredPosition(position);
    }
    if (m_dragging && m_inertia && dt > 0) updateVelocity((c->anchoredPosition() - m_prevPosition) / dt, dt);
    if (m_viewBounds != m_prevViewBounds || m_contentBounds != m_prevContentBounds ||
        c->anchoredPosition() != m_prevPosition) {
        updateScrollbars(offset);
        m_onValueChanged->invoke(normalizedPosition());
        updatePrevData();
    }
    updateScrollbarVisibility();
}

void ScrollView::updatePrevData() {
    m_prevPosition = m_content ? m_content->anchoredPosition() : glm::vec2(0);
    m_prevViewBounds = m_viewBounds;
    m_prevContentBounds = m_contentBounds;
}

float ScrollView::horizontalNormalizedPosition() const {
    const_cast<ScrollView*>(this)->updateBounds();
    const float cs = m_contentBounds.size().x, vs = m_viewBounds.size().x;
    if (cs <= vs) return m_viewBounds.min().x > m_contentBounds.min().x ? 1.0f : 0.0f;
    return (m_viewBounds.min().x - m_contentBounds.min().x) / (cs - vs);
}

float ScrollView::verticalNormalizedPosition() const {
    const_cast<ScrollView*>(this)->updateBounds();
    const float cs = m_contentBounds.size().y, vs = m_viewBounds.size().y;
    if (cs <= vs) return m_viewBounds.min().y > m_contentBounds.min().y ? 1.0f : 0.0f;
    return (m_viewBounds.min().y - m_contentBounds.min().y) / (cs - vs);
}

void ScrollView::setNormalizedPosition(const glm::vec2& p) {
    setNormalizedPosition(p.x, 0);
    setNormalizedPosition(p.y, 1);
}

void ScrollView::setNormalizedPosition(float value, int axis) {
    RectTransform* c = m_content.get();
    if (!c) return;
    updateBounds();
    const float hidden = m_contentBounds.size()[axis] - m_viewBounds.size()[axis];
    const float wantedMin = m_viewBounds.min()[axis] - value * hidden;
    glm::vec2 anchored = c->anchoredPosition();
    const float target = anchored[axis] + wantedMin - m_contentBounds.min()[axis];
    if (std::fabs(anchored[axis] - target) > 0.01f) {
        anchored[axis] = target;
        c->setAnchoredPosition(anchored);
        m_velocity[axis] = 0;
        updateBounds();
    }
}

void ScrollView::updateScrollbars(const glm::vec2& offset) {
    if (m_settingFromScrollbar) return;
    Scrollbar* bars[2] = {m_horizontalScrollbar.get(), m_verticalScrollbar.get()};
    for (int axis = 0; axis < 2; ++axis) {
        Scrollbar* s = bars[axis];
        if (!s) continue;
        const float cs = m_contentBounds.size()[axis];
        s->setSize(cs > 0 ? std::clamp((m_viewBounds.size()[axis] - std::fabs(offset[axis])) / cs, 0.0f, 1.0f) : 1.0f);
        s->setValueWithoutNotify(axis == 0 ? horizontalNormalizedPosition() : verticalNormalizedPosition());
    }
}

void ScrollView::updateScrollbarVisibility() {
    Scrollbar* bars[2] = {m_horizontalScrollbar.get(), m_verticalScrollbar.get()};
    const ScrollbarVisibility vis[2] = {m_hVisibility, m_vVisibility};
    for (int axis = 0; axis < 2; ++axis) {
        Scrollbar* s = bars[axis];
        if (!s || vis[axis] == ScrollbarVisibility::Permanent) continue;
        const bool needed = m_contentBounds.size()[axis] > m_viewBounds.size()[axis] + 0.01f;
        SceneObject* so = s->sceneObject();
        if (so && so->activeSelf() != needed) so->setActive(needed);
        // A shown bar takes its room from the viewport: a horizontal bar its
        // height (plus spacing) off the viewport's height, a vertical one its
        // width off the viewport's width.
        RectTransform* vp = m_viewport.get();
        RectTransform* bar = asRect(s->transform());
        if (vis[axis] == ScrollbarVisibility::AutoHideAndExpandViewport && vp && bar) {
            const int other = 1 - axis;
            glm::vec2 sd = vp->sizeDelta();
            const float room = needed ? -(bar->rect().size()[other] + (axis == 0 ? m_hSpacing : m_vSpacing)) : 0.0f;
            if (sd[other] != room) {
                sd[other] = room;
                vp->setSizeDelta(sd);
                updateBounds();
            }
        }
    }
}

void ScrollView::onScrollbarValue(int axis, float value) {
    m_settingFromScrollbar = true;
    setNormalizedPosition(value, axis);
    m_settingFromScrollbar = false;
}

void ScrollView::linkScrollbar(int axis, Scrollbar* s) {
    int& id = axis == 0 ? m_hListener : m_vListener;
    Scrollbar* old = axis == 0 ? m_horizontalScrollbar.get() : m_verticalScrollbar.get();
    if (!s) {
        if (old && id) old->onValueChanged()->removeListener(id);
        id = 0;
        return;
    }
    Ref<ScrollView> self(this);
    id = s->onValueChanged()->addListener([self, axis](float v) {
        if (ScrollView* view = self.get()) view->onScrollbarValue(axis, v);
    });
}

void ScrollView::unlinkScrollbars() {
    linkScrollbar(0, nullptr);
    linkScrollbar(1, nullptr);
}

void ScrollView::onEnable() {
    linkScrollbar(0, m_horizontalScrollbar.get());
    linkScrollbar(1, m_verticalScrollbar.get());
    setDirty();
}

void ScrollView::onDisable() {
    CanvasUpdateRegistry::unregister(this);
    unlinkScrollbars();
    m_dragging = false;
    m_velocity = {0, 0};
}

void ScrollView::onDestroy() {
    CanvasUpdateRegistry::unregister(this);
    unlinkScrollbars();
}

void ScrollView::setDirty() {
    if (isActiveAndEnabled()) CanvasUpdateRegistry::registerForLayoutRebuild(this);
}

void ScrollView::rebuild(CanvasUpdateStage stage) {
    if (stage != CanvasUpdateStage::PostLayout) return;
    updateBounds();
    updateScrollbarVisibility();
    updateScrollbars({0, 0});
}

bool ScrollView::isDestroyedElement() const { return isDestroyed(); }

Transform* ScrollView::elementTransform() const { return transform(); }

} // namespace engine::ui

using engine::ui::ScrollView;

VESK_SERIALIZED_COMPONENT(engine::ui::ScrollView, "Engine.UI.ScrollView") {
    using MT = ScrollView::MovementType;
    using SV = ScrollView::ScrollbarVisibility;
    const std::initializer_list<std::pair<const char*, SV>> vis = {{"Permanent", SV::Permanent},
                                                                   {"AutoHide", SV::AutoHide},
                                                                   {"AutoHideAndExpandViewport",
                                                                    SV::AutoHideAndExpandViewport}};
    fields.add("content", &ScrollView::content, &ScrollView::setContent)
        .add("horizontal", &ScrollView::horizontal, &ScrollView::setHorizontal)
        .add("vertical", &ScrollView::vertical, &ScrollView::setVertical)
        .enumeration("movementType", &ScrollView::movementType, &ScrollView::setMovementType,
                     {{"Unrestricted", MT::Unrestricted}, {"Elastic", MT::Elastic}, {"Clamped", MT::Clamped}})
        .add("elasticity", &ScrollView::elasticity, &ScrollView::setElasticity)
        .add("inertia", &ScrollView::inertia, &ScrollView::setInertia)
        .add("decelerationRate", &ScrollView::decelerationRate, &ScrollView::setDecelerationRate)
        .add("scrollSensitivity", &ScrollView::scrollSensitivity, &ScrollView::setScrollSensitivity)
        .add("viewport", &ScrollView::viewport, &ScrollView::setViewport)
        .add("horizontalScrollbar", &ScrollView::horizontalScrollbar, &ScrollView::setHorizontalScrollbar)
        .add("verticalScrollbar", &ScrollView::verticalScrollbar, &ScrollView::setVerticalScrollbar)
        .enumeration("horizontalScrollbarVisibility", &ScrollView::horizontalScrollbarVisibility,
                     &ScrollView::setHorizontalScrollbarVisibility, vis)
        .enumeration("verticalScrollbarVisibility", &ScrollView::verticalScrollbarVisibility,
                     &ScrollView::setVerticalScrollbarVisibility, vis)
        .add("horizontalScrollbarSpacing", &ScrollView::horizontalScrollbarSpacing,
             &ScrollView::setHorizontalScrollbarSpacing)
        .add("verticalScrollbarSpacing", &ScrollView::verticalScrollbarSpacing,
             &ScrollView::setVerticalScrollbarSpacing);
}
