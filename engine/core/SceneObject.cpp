/*
 * Implements scene objects: their active state, their component list, and how whole subtrees are
 * moved to the persistent scene or copied. The tree itself lives in the transforms, so walks over
 * parents or children go from transform to transform and back to the owning object. Each component
 * is stored with a cloner at the same index, which is what lets a copy be made without knowing the
 * component's type. Registration and destruction are passed on to World.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

namespace detail {
SceneObject* registerSceneObject(std::shared_ptr<SceneObject> obj) { return World::instance().add(std::move(obj)); }
} // namespace detail

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {}
SceneObject::~SceneObject() = default;

bool SceneObject::activeInHierarchy() const {
    // An object counts as active only if it and each ancestor have their own flag set, so one
    // inactive ancestor switches off the whole subtree below it.
    if (!m_activeSelf || isDestroyed()) return false;
    Transform* p = m_transform ? m_transform->parent() : nullptr;
    if (!p) return true;
    SceneObject* ps = p->sceneObject();
    return ps && ps->activeInHierarchy();
}

void SceneObject::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    refreshActiveRecursive();
}

void SceneObject::refreshActiveRecursive() {
    // The copied shared pointers also keep a component alive if a callback removes it during the
    // loop; the destroyed check then skips it.
    auto comps = m_components; // callbacks may add or remove components
    for (auto& c : comps)
        if (!c->isDestroyed()) c->refreshEnabled();
    if (!m_transform) return;
    auto children = m_transform->children();
    for (Transform* ch : children)
        if (auto* so = ch->sceneObject()) so->refreshActiveRecursive();
}

void SceneObject::addComponentShared(std::shared_ptr<Component> c, Cloner cloner) {
    Component* raw = c.get();
    raw->attach(this);
    // The first Transform attached becomes the object's transform; later ones are stored as
    // ordinary components.
    if (!m_transform)
        if (auto* t = dynamic_cast<Transform*>(raw)) m_transform = t;
    m_components.push_back(std::move(c));
    // Must stay in step with m_components, since clonerOf pairs the two by index;
    // removeComponentNow erases from both for the same reason.
    m_cloners.push_back(cloner);
    if (!dynamic_cast<Transform*>(raw)) World::instance().trackComponent(raw);
    // Comes last, so that callbacks find the component already attached, listed and tracked.
    raw->refreshEnabled();
}

void SceneObject::removeComponentNow(Component* c) {
    for (std::size_t i = 0; i < m_components.size(); ++i)
        if (m_components[i].get() == c) {
            m_components.erase(m_components.begin() + static_cast<long>(i));
            m_cloners.erase(m_cloners.begin() + static_cast<long>(i));
            return;
        }
}

std::shared_ptr<Component> SceneObject::sharedComponent(const Component* c) const {
    for (auto& sp : m_components)
        if (sp.get() == c) return sp;
    return nullptr;
}

SceneObject::Cloner SceneObject::clonerOf(const Component* c) const {
    for (std::size_t i = 0; i < m_components.size(); ++i)
        if (m_components[i].get() == c) return m_cloners[i];
    return nullptr;
}

std::string SceneObject::toString() const { return name(); }

void destroy(Object* obj) {
    if (obj) World::instance().requestDestroy(obj);
}

void destroyImmediate(Object* obj) {
    if (obj) World::instance().destroyNow(obj);
}

void dontDestroyOnLoad(SceneObject* obj) {
    if (!obj || obj->isDestroyed()) return;
    // Only a root can move, because a child would stay tied to a parent in another scene. A child
    // is left where it is, with a warning.
    if (obj->transform()->parent()) {
        Log::warning("DontDestroyOnLoad only works for root objects: " + obj->name());
        return;
    }
    Scene* keep = SceneManager::persistentScene();
    if (obj->scene() == keep) return;
    if (obj->scene()) obj->scene()->removeRoot(obj);
    keep->addRoot(obj);
    // Only the top object is in a root list, but each object stores its scene, so the whole
    // subtree is walked and updated.
    std::vector<Transform*> stack{obj->transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (auto* so = t->sceneObject()) so->setScene(keep);
        for (Transform* c : t->children()) stack.push_back(c);
    }
}

namespace {
// Copies one object and its subtree; components are attached while the copy
// is inactive, so lifecycle hooks run once the whole tree exists.
SceneObject* cloneTree(const SceneObject& src, Transform* parent, bool keepInactive) {
    auto obj = std::make_shared<SceneObject>(src.name());
    SceneObject* copy = World::instance().add(obj);
    copy->setLayer(src.layer());
    copy->setTag(src.tag());
    if (keepInactive) copy->setActive(false);
    else copy->setActive(src.activeSelf());
    const auto& comps = src.components();
    for (std::size_t i = 0; i < comps.size(); ++i) {
        auto cloner = src.clonerOf(comps[i].get());
        auto c = cloner ? cloner(*comps[i]) : nullptr;
        // A component with no cloner, or whose cloner returns null, is dropped with a warning and
        // the rest of the copy goes on.
        if (!c) {
            const Component& skipped = *comps[i];
            Log::warning("Component " + typeNameOf(typeid(skipped)) + " cannot be copied; left out of the clone.");
            continue;
        }
        copy->addComponentShared(c, cloner);
    }
    // Nested copies are parented with false; the caller's worldPositionStays applies only to the
    // top object, in instantiate.
    if (parent) copy->transform()->setParent(parent, false);
    for (Transform* ch : src.transform()->children())
        if (auto* so = ch->sceneObject()) cloneTree(*so, copy->transform(), false);
    return copy;
}
} // namespace

SceneObject* instantiate(const SceneObject& original, Transform* parent, bool worldPositionStays) {
    // The top copy starts inactive and without a parent, so its name and parent are set before it
    // can become active.
    SceneObject* copy = cloneTree(original, nullptr, true);
    // Only the top object is renamed: "Door" gives "Door(Clone)", while its children keep their
    // names.
    copy->setName(original.name() + "(Clone)");
    if (parent) {
        copy->transform()->setParent(parent, worldPositionStays);
    }
    // For an inactive original the flag is already false, so setActive returns early and nothing
    // is refreshed.
    copy->setActive(original.activeSelf());
    return copy;
}

} // namespace engine
