#pragma once
// SceneObject: a named node of a scene with a transform, components, active
// flag, layer and tag. Created through SceneObject::create (the world owns
// it); destroyed through engine::destroy, deferred to the end of the frame.
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Scene;

class SceneObject : public Object {
public:
    // Creates a root object in the active scene. TTransform may be a class
    // derived from Transform (a rect transform, say).
    template <typename TTransform = Transform>
    static SceneObject* create(std::string name = "New Game Object");

    explicit SceneObject(std::string name);
    ~SceneObject() override;

    Transform* transform() const { return m_transform; }
    Scene* scene() const { return m_scene; }

    bool activeSelf() const { return m_activeSelf; }
    // Active itself, its parents too, and not destroyed (kept up to date on
    // every change, so reading it walks nothing).
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void setActive(bool active);

    int layer() const { return m_layer; }
    void setLayer(int layer) { m_layer = layer; }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    bool compareTag(const std::string& tag) const { return m_tag == tag; }

    // Adds a component: awake and onEnable run at once when the object is
    // active in the hierarchy.
    template <typename T, typename... Args>
    T* addComponent(Args&&... args);

    template <typename T>
    T* getComponent() const;
    template <typename T>
    std::vector<T*> getComponents() const;
    // Self first, then children depth first; inactive objects only when asked.
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // Self first, then the parents.
    template <typename T>
    T* getComponentInParent(bool includeInactive = false) const;

    const std::vector<std::shared_ptr<Component>>& components() const { return m_components; }
    std::shared_ptr<Component> sharedComponent(const Component* c) const;

    std::string toString() const override;

    // Engine bookkeeping.
    void setScene(Scene* scene) { m_scene = scene; }
    void addComponentShared(std::shared_ptr<Component> c, std::shared_ptr<Component> (*cloner)(const Component&));
    // Makes room for this many components, the transform included.
    void reserveComponents(std::size_t count) {
        m_components.reserve(count);
        m_cloners.reserve(count);
    }
    void removeComponentNow(Component* c);
    // Called after an activeInHierarchy change anywhere above.
    void refreshActiveRecursive();
    // Brings activeInHierarchy of this object and its subtree in line with
    // the hierarchy (no callbacks; refreshActiveRecursive delivers them).
    void updateActiveInHierarchy();
    using Cloner = std::shared_ptr<Component> (*)(const Component&);
    Cloner clonerOf(const Component* c) const;

private:
    template <typename TTransform>
    void initTransform();

    Transform* m_transform = nullptr;
    std::vector<std::shared_ptr<Component>> m_components; // [0] is the transform
    std::vector<Cloner> m_cloners;
    Scene* m_scene = nullptr;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    int m_layer = 0;
    std::string m_tag = "Untagged";
};

// Destroys an object (scene object or component) at the end of the frame.
void destroy(Object* obj);
// Destroys at once (for edit-time code and tests).
void destroyImmediate(Object* obj);
// Moves a root object into the persistent scene, so scene loads keep it.
void dontDestroyOnLoad(SceneObject* obj);
// Copies a scene object with its children and components; the copy's name
// gets the suffix "(Clone)". Components copy through their copy constructor.
// Under a parent the copy keeps its local values (a rect transform its
// anchored ones) unless worldPositionStays asks to keep its world values.
SceneObject* instantiate(const SceneObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
template <typename T>
T* instantiate(const T& componentOriginal, Transform* parent = nullptr) {
    const SceneObject* src = componentOriginal.sceneObject();
    if (!src) return nullptr;
    SceneObject* copy = instantiate(*src, parent);
    // Same index in the copy's component list.
    const auto& a = src->components();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].get() == &componentOriginal && i < copy->components().size())
            return dynamic_cast<T*>(copy->components()[i].get());
    return copy->getComponent<T>();
}

namespace detail {
template <typename T>
std::shared_ptr<Component> cloneComponent(const Component& c) {
    if constexpr (std::is_copy_constructible_v<T>) return makeComponent<T>(static_cast<const T&>(c));
    else if constexpr (std::is_default_constructible_v<T>) return makeComponent<T>();
    else return nullptr;
}
SceneObject* registerSceneObject(std::shared_ptr<SceneObject> obj);
} // namespace detail

template <typename TTransform>
SceneObject* SceneObject::create(std::string name) {
    static_assert(std::is_base_of_v<Transform, TTransform>);
    auto obj = std::make_shared<SceneObject>(std::move(name));
    SceneObject* raw = detail::registerSceneObject(obj);
    raw->initTransform<TTransform>();
    return raw;
}

template <typename TTransform>
void SceneObject::initTransform() {
    auto t = makeComponent<TTransform>();
    addComponentShared(t, &detail::cloneComponent<TTransform>);
}

template <typename T, typename... Args>
T* SceneObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = makeComponent<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    addComponentShared(std::move(c), &detail::cloneComponent<T>);
    return raw;
}

template <typename T>
T* SceneObject::getComponent() const {
    for (auto& c : m_components)
        if (!c->isDestroyed())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : m_components)
        if (!c->isDestroyed())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <typename T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (Transform* ch : m_transform->children())
        if (auto* so = ch->sceneObject())
            if (auto* t = so->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (T* t : getComponents<T>()) out.push_back(t);
    for (Transform* ch : m_transform->children())
        if (auto* so = ch->sceneObject())
            for (T* t : so->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <typename T>
T* SceneObject::getComponentInParent(bool includeInactive) const {
    for (Transform* t = m_transform; t; t = t->parent()) {
        SceneObject* so = t->sceneObject();
        if (!so || (!includeInactive && !so->activeInHierarchy())) continue;
        if (auto* c = so->getComponent<T>()) return c;
    }
    return nullptr;
}

template <typename T>
T* Component::getComponent() const {
    auto* so = sceneObject();
    return so ? so->getComponent<T>() : nullptr;
}
template <typename T>
T* Component::getComponentInChildren(bool includeInactive) const {
    auto* so = sceneObject();
    return so ? so->getComponentInChildren<T>(includeInactive) : nullptr;
}
template <typename T>
T* Component::getComponentInParent(bool includeInactive) const {
    auto* so = sceneObject();
    return so ? so->getComponentInParent<T>(includeInactive) : nullptr;
}

} // namespace engine
