#include "engine/core/Transform.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

Transform::Transform(const Transform& other)
    : Component(other), m_localPosition(other.m_localPosition), m_localRotation(other.m_localRotation),
      m_localScale(other.m_localScale) {}

Transform::~Transform() {
    for (Transform* c : m_children) {
        c->m_parent = nullptr;
        c->markChanged();
        if (auto* so = c->sceneObject()) so->updateActiveInHierarchy();
    }
    if (m_parent) m_parent->removeChild(this);
}

glm::mat4 Transform::localToWorldMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                  glm::scale(glm::mat4(1.0f), m_localScale);
    return m_parent ? m_parent->localToWorldMatrix() * m : m;
}

glm::vec3 Transform::position() const { return m_parent ? m_parent->transformPoint(m_localPosition) : m_localPosition; }

void Transform::setPosition(const glm::vec3& p) {
    assign(m_localPosition, m_parent ? m_parent->inverseTransformPoint(p) : p);
}

glm::quat Transform::rotation() const { return m_parent ? m_parent->rotation() * m_localRotation : m_localRotation; }

void Transform::setRotation(const glm::quat& q) {
    assign(m_localRotation, glm::normalize(m_parent ? glm::inverse(m_parent->rotation()) * q : q));
}

glm::vec3 Transform::lossyScale() const { return m_parent ? m_parent->lossyScale() * m_localScale : m_localScale; }

glm::vec3 Transform::transformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(p, 1.0f));
}

void Transform::translate(const glm::vec3& delta, bool worldSpace) {
    setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::rotate(const glm::vec3& e, bool worldSpace) {
    if (worldSpace) setRotation(fromEuler(e) * rotation());
    else setLocalRotation(m_localRotation * fromEuler(e));
}

glm::quat Transform::fromEuler(const glm::vec3& d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

glm::vec3 Transform::toEuler(const glm::quat& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto R = [&](int r, int c) { return m[c][r]; };
    float x, y, z;
    float s = std::clamp(-R(1, 2), -1.0f, 1.0f);
    x = std::asin(s);
    if (std::fabs(s) < 0.9999f) {
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    } else { // gimbal lock: put all of the remaining turn on Y
        y = std::atan2(-R(2, 0), R(0, 0));
        z = 0.0f;
    }
    auto norm = [](float rad) {
        float deg = std::fmod(glm::degrees(rad), 360.0f);
        if (deg < 0) deg += 360.0f;
        if (deg >= 359.9999f) deg = 0.0f;
        return deg;
    };
    return {norm(x), norm(y), norm(z)};
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return t;
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return m_children[index];
}

Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->m_children) {
            auto* so = c->sceneObject();
            if (so && so->name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

bool Transform::isChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == other) return true;
    return false;
}

int Transform::siblingIndex() const {
    if (m_parent) {
        auto it = std::find(m_parent->m_children.begin(), m_parent->m_children.end(), this);
        return static_cast<int>(it - m_parent->m_children.begin());
    }
    auto* so = sceneObject();
    return so && so->scene() ? so->scene()->rootIndex(so) : 0;
}

void Transform::setSiblingIndex(int index) {
    if (m_parent) {
        auto& v = m_parent->m_children;
        auto at = std::find(v.begin(), v.end(), this);
        const int before = static_cast<int>(at - v.begin());
        v.erase(at);
        index = std::clamp(index, 0, static_cast<int>(v.size()));
        v.insert(v.begin() + index, this);
        markChanged();
        if (index != before) m_parent->notifyChildrenChanged();
        return;
    }
    auto* so = sceneObject();
    if (so && so->scene()) {
        so->scene()->removeRoot(so);
        so->scene()->addRoot(so, std::max(0, index));
    }
}

void Transform::removeChild(Transform* t) {
    m_children.erase(std::remove(m_children.begin(), m_children.end(), t), m_children.end());
    // The subtree lost a part.
    const std::uint64_t s = ++s_stamp;
    stampUp(s);
    for (Transform* p = this; p; p = p->m_parent) p->m_lossStamp = s;
}

void Transform::detachChildren() {
    auto copy = m_children;
    for (Transform* c : copy) c->setParent(nullptr, true);
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    if (parent && parent->isChildOf(this)) {
        Log::error("Cannot make a transform a child of itself or of one of its children.");
        return;
    }
    SceneObject* so = sceneObject();
    glm::vec3 wp = position(), ws = lossyScale();
    glm::quat wr = rotation();
    parentChanging();

    Transform* oldParent = m_parent;
    if (m_parent) m_parent->removeChild(this);
    else if (so && so->scene()) so->scene()->removeRoot(so);

    m_parent = parent;
    Scene* scene = nullptr;
    if (parent) {
        parent->m_children.push_back(this);
        if (auto* pso = parent->sceneObject()) scene = pso->scene();
    } else if (so) {
        scene = so->scene() ? so->scene() : SceneManager::activeScene();
        scene->addRoot(so);
    }
    // The whole subtree now belongs to the parent's scene.
    if (parent && so) {
        std::vector<Transform*> stack{this};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            if (auto* o = t->sceneObject()) o->setScene(scene);
            for (Transform* c : t->m_children) stack.push_back(c);
        }
    }
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1.0f);
        for (int i = 0; i < 3; ++i) m_localScale[i] = ps[i] != 0.0f ? ws[i] / ps[i] : ws[i];
    }
    markChanged();
    // Every active-in-hierarchy flag of the subtree is right before anything is called.
    if (so) so->updateActiveInHierarchy();
    parentChanged(worldPositionStays);
    if (so) so->refreshActiveRecursive();
    if (oldParent) oldParent->notifyChildrenChanged();
    if (parent) parent->notifyChildrenChanged();
    notifyParentChanged();
}

namespace {
// Calls a hook on the live components of an object active in the hierarchy.
void callHook(Transform* t, void (Component::*hook)(), const char* name) {
    SceneObject* so = t->sceneObject();
    if (!so || so->isDestroyed() || !so->activeInHierarchy()) return;
    auto comps = so->components();
    for (auto& c : comps)
        if (!c->isDestroyed() && !c->lifecycle().destroyPending) c->invokeGuarded(hook, name);
}
} // namespace

void Transform::notifyChildrenChanged() {
    callHook(this, &Component::onTransformChildrenChanged, "OnTransformChildrenChanged");
}

void Transform::notifyParentChanged() {
    // The whole subtree has a new chain of parents; a hook may change the
    // hierarchy, so the list is taken first.
    std::vector<Transform*> all;
    std::vector<Transform*> stack{this};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        all.push_back(t);
        for (auto it = t->m_children.rbegin(); it != t->m_children.rend(); ++it) stack.push_back(*it);
    }
    for (Transform* t : all) callHook(t, &Component::onTransformParentChanged, "OnTransformParentChanged");
}

} // namespace engine
