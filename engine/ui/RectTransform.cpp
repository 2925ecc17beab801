#include "engine/ui/RectTransform.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/ui/UIBehaviour.h"

#include <memory>
#include <vector>

namespace engine::ui {

RectTransform::RectTransform(const RectTransform& other)
    : Transform(other), m_anchorMin(other.m_anchorMin), m_anchorMax(other.m_anchorMax), m_pivot(other.m_pivot),
      m_sizeDelta(other.m_sizeDelta) {}

RectTransform* RectTransform::parentRectTransform() const { return asRect(parent()); }

Rect RectTransform::parentRect() const {
    const RectTransform* p = parentRectTransform();
    return p ? p->rect() : Rect();
}

glm::vec2 RectTransform::anchorPoint(const Rect& parent) const {
    glm::vec2 a = m_anchorMin + (m_anchorMax - m_anchorMin) * m_pivot;
    return parent.min() + parent.size() * a;
}

Rect RectTransform::rectIn(const Rect& parent) const {
    glm::vec2 size = parent.size() * (m_anchorMax - m_anchorMin) + m_sizeDelta;
    return Rect(-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y);
}

Rect RectTransform::rect() const { return rectIn(parentRect()); }

glm::vec2 RectTransform::anchoredPosition() const {
    glm::vec3 p = localPosition();
    return glm::vec2(p.x, p.y) - anchorPoint(parentRect());
}

void RectTransform::setAnchoredPosition(const glm::vec2& v) {
    glm::vec2 a = anchorPoint(parentRect()) + v;
    setLocalPosition({a.x, a.y, localPosition().z});
}

glm::vec3 RectTransform::anchoredPosition3D() const {
    glm::vec2 a = anchoredPosition();
    return {a.x, a.y, localPosition().z};
}

void RectTransform::setAnchoredPosition3D(const glm::vec3& v) {
    glm::vec2 a = anchorPoint(parentRect()) + glm::vec2(v.x, v.y);
    setLocalPosition({a.x, a.y, v.z});
}

template <typename F>
void RectTransform::change(F&& mutate) {
    const glm::vec2 kept = anchoredPosition();
    const Rect before = rect();
    mutate();
    markChanged();
    setAnchoredPosition(kept);
    rectChanged(before);
}

namespace {
// A copy of a short list, on the stack up to kInline items: what the
// callbacks below run over, so that they may change the list itself.
template <typename T, std::size_t kInline = 8>
class ListCopy {
public:
    template <typename Range, typename Keep>
    ListCopy(const Range& from, Keep keep) {
        for (const auto& item : from)
            if (keep(item)) push(item);
    }
    std::size_t size() const { return m_size; }
    T& operator[](std::size_t i) { return i < kInline ? m_inline[i] : m_more[i - kInline]; }

private:
    void push(const T& item) {
        if (m_size < kInline) m_inline[m_size] = item;
        else m_more.push_back(item);
        ++m_size;
    }
    T m_inline[kInline]{};
    std::vector<T> m_more;
    std::size_t m_size = 0;
};
} // namespace

void RectTransform::rectChanged(const Rect& before) {
    const Rect now = rect();
    if (now == before) return;
    if (!children().empty()) {
        ListCopy<Transform*> kids(children(), [](Transform*) { return true; });
        for (std::size_t i = 0; i < kids.size(); ++i)
            if (RectTransform* r = asRect(kids[i])) r->parentRectChanged(before, now);
    }
    if (SceneObject* so = sceneObject()) {
        // The UI behaviours, held so that they outlive a callback that destroys them.
        ListCopy<std::shared_ptr<Component>> uis(so->components(), [](const std::shared_ptr<Component>& c) {
            return dynamic_cast<UIBehaviour*>(c.get());
        });
        for (std::size_t i = 0; i < uis.size(); ++i)
            if (auto* ui = static_cast<UIBehaviour*>(uis[i].get()); !ui->isDestroyed())
                ui->onRectTransformDimensionsChange();
    }
}

void RectTransform::parentRectChanged(const Rect& before, const Rect& after) {
    const Rect mine = rectIn(before);
    const glm::vec2 shift = anchorPoint(after) - anchorPoint(before);
    if (shift != glm::vec2(0.0f)) {
        glm::vec3 p = localPosition();
        setLocalPosition({p.x + shift.x, p.y + shift.y, p.z});
    }
    rectChanged(mine);
}

void RectTransform::parentChanging() { m_beforeParentChange = {rect(), anchoredPosition()}; }

void RectTransform::parentChanged(bool worldPositionStays) {
    if (!worldPositionStays) setAnchoredPosition(m_beforeParentChange.anchored);
    rectChanged(m_beforeParentChange.rect);
}

void RectTransform::setAnchorMin(const glm::vec2& v) {
    if (v != m_anchorMin) change([&] { m_anchorMin = v; });
}
void RectTransform::setAnchorMax(const glm::vec2& v) {
    if (v != m_anchorMax) change([&] { m_anchorMax = v; });
}
void RectTransform::setPivot(const glm::vec2& v) {
    if (v != m_pivot) change([&] { m_pivot = v; });
}
void RectTransform::setSizeDelta(const glm::vec2& v) {
    if (v != m_sizeDelta) change([&] { m_sizeDelta = v; });
}

glm::vec2 RectTransform::offsetMin() const { return anchoredPosition() - m_sizeDelta * m_pivot; }
glm::vec2 RectTransform::offsetMax() const { return anchoredPosition() + m_sizeDelta * (glm::vec2(1.0f) - m_pivot); }

void RectTransform::setOffsetMin(const glm::vec2& v) {
    const glm::vec2 d = v - offsetMin();
    const glm::vec2 a = anchoredPosition() + d * (glm::vec2(1.0f) - m_pivot);
    setSizeDelta(m_sizeDelta - d);
    setAnchoredPosition(a);
}

void RectTransform::setOffsetMax(const glm::vec2& v) {
    const glm::vec2 d = v - offsetMax();
    const glm::vec2 a = anchoredPosition() + d * m_pivot;
    setSizeDelta(m_sizeDelta + d);
    setAnchoredPosition(a);
}

std::array<glm::vec3, 4> RectTransform::localCorners() const {
    Rect r = rect();
    return {glm::vec3(r.xMin(), r.yMin(), 0), glm::vec3(r.xMin(), r.yMax(), 0), glm::vec3(r.xMax(), r.yMax(), 0),
            glm::vec3(r.xMax(), r.yMin(), 0)};
}

std::array<glm::vec3, 4> RectTransform::worldCorners() const {
    auto c = localCorners();
    glm::mat4 m = localToWorldMatrix();
    for (auto& p : c) p = glm::vec3(m * glm::vec4(p, 1.0f));
    return c;
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    const glm::vec2 parentSize = parentRect().size();
    glm::vec2 sd = m_sizeDelta;
    sd[i] = size - parentSize[i] * (m_anchorMax[i] - m_anchorMin[i]);
    setSizeDelta(sd);
}

void RectTransform::setInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    glm::vec2 amin = m_anchorMin, amax = m_anchorMax, sd = m_sizeDelta;
    amin[i] = anchor;
    amax[i] = anchor;
    sd[i] = size;
    change([&] {
        m_anchorMin = amin;
        m_anchorMax = amax;
        m_sizeDelta = sd;
    });
    glm::vec2 ap = anchoredPosition();
    ap[i] = fromEnd ? -inset - size * (1.0f - m_pivot[i]) : inset + size * m_pivot[i];
    setAnchoredPosition(ap);
}

} // namespace engine::ui

using engine::ui::RectTransform;

VESK_SERIALIZED_COMPONENT(engine::ui::RectTransform, "Engine.UI.RectTransform") {
    // Anchors, pivot and size first: the anchored position is relative to them.
    fields.add("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin)
        .add("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax)
        .add("pivot", &RectTransform::pivot, &RectTransform::setPivot)
        .add("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta)
        .add("anchoredPosition", &RectTransform::anchoredPosition3D, &RectTransform::setAnchoredPosition3D)
        .add("localRotation", &RectTransform::localRotation, &RectTransform::setLocalRotation)
        .add("localScale", &RectTransform::localScale, &RectTransform::setLocalScale);
}
