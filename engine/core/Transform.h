#pragma once
// Transform: local position, rotation and scale relative to the parent,
// ordered children, and world-space views of the same.
// Euler angles are in degrees and applied in the order Z, then X, then Y
// (rotation = qY * qX * qZ); read back in [0, 360).
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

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
    void setLocalPosition(const glm::vec3& p) { m_localPosition = p; }
    glm::quat localRotation() const { return m_localRotation; }
    void setLocalRotation(const glm::quat& q) { m_localRotation = glm::normalize(q); }
    glm::vec3 localScale() const { return m_localScale; }
    void setLocalScale(const glm::vec3& s) { m_localScale = s; }
    glm::vec3 localEulerAngles() const { return toEuler(m_localRotation); }
    void setLocalEulerAngles(const glm::vec3& e) { m_localRotation = fromEuler(e); }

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

private:
    friend class SceneObject;
    friend class World;
    void removeChild(Transform* t);

    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
};

} // namespace engine
