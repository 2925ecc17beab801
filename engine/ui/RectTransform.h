#pragma once
// RectTransform: a transform that also places a rectangle within its
// parent's rectangle. Anchors (normalised points of the parent rectangle,
// min and max) fix where the rectangle hangs; the pivot (normalised point of
// the rectangle itself) is the point the anchored position moves and the
// local position sits on; sizeDelta is the size beyond what the anchors
// spread. With a parent rectangle P (in the parent's local space):
//
//   size            = P.size * (anchorMax - anchorMin) + sizeDelta
//   rect            = (-pivot * size, size)            (own local space)
//   anchor point    = P.min + P.size * lerp(anchorMin, anchorMax, pivot)
//   localPosition   = anchor point + anchoredPosition  (x, y)
//
// A parent that is not a rect transform counts as an empty rectangle at its
// origin. The anchored values are kept when the parent's rectangle changes
// or the transform gets another parent: children move and stretch with it.
#include "engine/core/Transform.h"
#include "engine/render/Rect.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>

namespace engine::ui {

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal, Vertical };
    enum class Edge { Left, Right, Top, Bottom };

    RectTransform() = default;
    RectTransform(const RectTransform& other);

    glm::vec2 anchorMin() const { return m_anchorMin; }
    void setAnchorMin(const glm::vec2& v);
    glm::vec2 anchorMax() const { return m_anchorMax; }
    void setAnchorMax(const glm::vec2& v);
    glm::vec2 pivot() const { return m_pivot; }
    void setPivot(const glm::vec2& v);
    glm::vec2 sizeDelta() const { return m_sizeDelta; }
    void setSizeDelta(const glm::vec2& v);
    glm::vec2 anchoredPosition() const;
    void setAnchoredPosition(const glm::vec2& v);
    glm::vec3 anchoredPosition3D() const;
    void setAnchoredPosition3D(const glm::vec3& v);
    // Lower left and upper right corner relative to the anchors.
    glm::vec2 offsetMin() const;
    void setOffsetMin(const glm::vec2& v);
    glm::vec2 offsetMax() const;
    void setOffsetMax(const glm::vec2& v);

    // The rectangle in this transform's local space.
    Rect rect() const;
    // Corners bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> localCorners() const;
    std::array<glm::vec3, 4> worldCorners() const;

    // Sets the size along an axis, keeping the anchors.
    void setSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one parent edge and places the rectangle at inset from it.
    void setInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The rectangle this transform would have under a parent rectangle.
    Rect rectWithin(const Rect& parentRect) const { return rectIn(parentRect); }

    // The rect transform above, or null.
    RectTransform* parentRectTransform() const;
    Rect parentRect() const;

    // Per-probe scratch of RectProbe (RectGeometry.h).
    struct Probe {
        std::uint64_t stamp = 0;
        glm::vec3 origin{0.0f};
        glm::vec3 direction{0.0f};
        Rect rect;
    };
    Probe& probe() const { return m_probe; }
    // Per-build scratch of GraphicHitCache: where the rectangle lies in the world.
    struct Frame {
        std::uint64_t stamp = 0;
        glm::mat3 linear{1.0f}; // local axes in world space
        glm::vec3 origin{0.0f}; // local origin in world space
        Rect rect;
        bool diagonal = true; // linear has no rotation or shear
        bool belowCanvas = false;
    };
    Frame& frame() const { return m_frame; }

protected:
    // A new parent gives a new rectangle. Unless the world position is to
    // stay, the anchored position is kept (the local values of a rect
    // transform); children keep theirs.
    void parentChanging() override;
    void parentChanged(bool worldPositionStays) override;

private:
    glm::vec2 anchorPoint(const Rect& parent) const;
    Rect rectIn(const Rect& parent) const;
    // Runs a change that may move or resize the rectangle, keeping the
    // anchored position, then lets children and components follow.
    template <typename F>
    void change(F&& mutate);
    void rectChanged(const Rect& before);
    void parentRectChanged(const Rect& before, const Rect& after);

    glm::vec2 m_anchorMin{0.5f, 0.5f};
    glm::vec2 m_anchorMax{0.5f, 0.5f};
    glm::vec2 m_pivot{0.5f, 0.5f};
    glm::vec2 m_sizeDelta{100.0f, 100.0f};
    struct BeforeParentChange {
        Rect rect;
        glm::vec2 anchored{0.0f};
    } m_beforeParentChange;
    mutable Probe m_probe;
    mutable Frame m_frame;
};

// The rect transform of a transform, or null when it is a plain one.
inline RectTransform* asRect(Transform* t) {
    if (!t) return nullptr;
    if (typeid(*t) == typeid(RectTransform)) return static_cast<RectTransform*>(t);
    if (typeid(*t) == typeid(Transform)) return nullptr;
    return dynamic_cast<RectTransform*>(t);
}
inline const RectTransform* asRect(const Transform* t) { return asRect(const_cast<Transform*>(t)); }

} // namespace engine::ui
