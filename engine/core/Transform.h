#pragma once
// Transform: local position, rotation and scale relative to the parent,
// ordered children, and world-space views of the same.
// Euler angles are in degrees and applied in the order Z, then X, then Y
// (rotation = qY * qX * qZ); read back in [0, 360).
//
// Change stamps: every change of a transform's own values or of its place in
// the hierarchy takes a fresh number from one counter (changeStamp). The
// number also goes up the parents (subtreeStamp), stopping at the first one
// already stamped since the last observeChanges(). A cache built from a
// subtree records observeChanges() when it builds and stays valid while the
// subtree's root has no newer subtreeStamp and the root's parents no newer
// changeStamp. Setting a value equal to the current one stamps nothing.
// A subtree that loses a part (a child re-parented away or destroyed) also
// records that stamp in lossStamp, on the parent and on every transform
// above it: a cache that updates only the parts that changed (found by
// walking down the subtree stamps) builds again when the loss stamp of its
// root is newer than its build.
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class Transform : public Component {
public:
    Transform() = default;
    Transform(const Transform& other);
    ~Transform() override;

    // Local space.
    glm::vec3 localPosition() const { return m_localPosition; }
    void setLocalPosition(const glm::vec3& p) { assign(m_localPosition, p); }
    glm::quat localRotation() const { return m_localRotation; }
    void setLocalRotation(const glm::quat& q) { assign(m_localRotation, glm::normalize(q)); }
    glm::vec3 localScale() const { return m_localScale; }
    void setLocalScale(const glm::vec3& s) { assign(m_localScale, s); }
    glm::vec3 localEulerAngles() const { return toEuler(m_localRotation); }
    void setLocalEulerAngles(const glm::vec3& e) { assign(m_localRotation, fromEuler(e)); }

    // World space.
    glm::vec3 position() const;
    void setPosition(const glm::vec3& p);
    glm::quat rotation() const;
    void setRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const { return toEuler(rotation()); }
    void setEulerAngles(const glm::vec3& e) { setRotation(fromEuler(e)); }
    glm::vec3 lossyScale() const;
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    glm::vec3 transformPoint(const glm::vec3& p) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 transformDirection(const glm::vec3& d) const { return rotation() * d; }
    glm::vec3 inverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    void translate(const glm::vec3& delta, bool worldSpace = false);
    void rotate(const glm::vec3& eulerDegrees, bool worldSpace = false);

    // Hierarchy.
    Transform* parent() const { return m_parent; }
    // Re-parents; with worldPositionStays the world position, rotation and
    // scale are kept, otherwise the local values are. nullptr makes it a root.
    void setParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* child(int index) const;
    const std::vector<Transform*>& children() const { return m_children; }
    // Makes room for this many children (a tree built from a template knows its counts).
    void reserveChildren(std::size_t count) { m_children.reserve(count); }
    // Child by path of names ("a/b/c"); nullptr when absent.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform* other) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling() { setSiblingIndex(1 << 30); }
    void detachChildren();

    static glm::quat fromEuler(const glm::vec3& degrees);
    static glm::vec3 toEuler(const glm::quat& q);

    // Change stamps (see the top of this file).
    std::uint64_t changeStamp() const { return m_changeStamp; }
    std::uint64_t subtreeStamp() const { return m_subtreeStamp; }
    std::uint64_t lossStamp() const { return m_lossStamp; }
    // The newest stamp given so far; changes after this call get greater ones.
    static std::uint64_t observeChanges() { return s_observed = s_stamp; }
    // The newest stamp given so far, without observing.
    static std::uint64_t latestStamp() { return s_stamp; }

protected:
    // Stamps this transform and its parents: for derived classes whose own
    // values shape the subtree (a rect transform's anchors, say).
    void markChanged() {
        m_changeStamp = ++s_stamp;
        stampUp(m_changeStamp);
    }
    // Called by setParent before and after the parent changes: a derived
    // class whose geometry depends on its parent's (a rect transform's
    // rectangle) keeps its own values and lets its children follow.
    virtual void parentChanging() {}
    virtual void parentChanged(bool /*worldPositionStays*/) {}

private:
    friend class SceneObject;
    friend class World;
    void removeChild(Transform* t);
    // Hierarchy hooks (Component::onTransformParentChanged / ...ChildrenChanged).
    void notifyChildrenChanged();
    void notifyParentChanged();
    template <typename T>
    void assign(T& field, const T& value) {
        const bool same = field == value;
        field = value;
        if (!same) markChanged();
    }
    // Subtree stamps of this transform and its parents.
    void stampUp(std::uint64_t s) {
        m_subtreeStamp = s;
        for (Transform* t = m_parent; t && t->m_subtreeStamp <= s_observed; t = t->m_parent) t->m_subtreeStamp = s;
    }

    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    std::uint64_t m_changeStamp = 0;
    std::uint64_t m_subtreeStamp = 0;
    std::uint64_t m_lossStamp = 0;
    inline static std::uint64_t s_stamp = 0;
    inline static std::uint64_t s_observed = 0;
};

} // namespace engine
