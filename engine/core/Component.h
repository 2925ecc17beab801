#pragma once
// Component: behaviour attached to a scene object. Lifecycle, driven by the
// engine: awake (when first active), onEnable/onDisable (on real changes of
// "active and enabled"), start (before the first update), update,
// lateUpdate, fixedUpdate, onDestroy. An exception thrown from any of them
// is caught at that boundary and logged; the frame goes on.
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class SceneObject;
class Transform;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    ~Component() override = default;

    SceneObject* sceneObject() const;
    Transform* transform() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <typename T>
    T* getComponent() const;
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* getComponentInParent(bool includeInactive = false) const;

    // Name of the owning scene object.
    std::string toString() const override;

    // Lifecycle hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onDisable() {}
    void onDestroy() override {}

    // Hierarchy hooks, called on the live components of objects active in
    // the hierarchy: the transform of this object or of one above it got
    // another parent; this object's list of children changed (a child
    // added, removed, destroyed or moved to another place among them).
    virtual void onTransformParentChanged() {}
    virtual void onTransformChildrenChanged() {}

    // Edit mode: an editing tool (not the running game) builds and changes
    // objects. While it is on, onValidate runs after a template has set a
    // component's fields and whenever validate() is called after a field
    // was changed, so a component can check or apply its settings. Off by
    // default; the running game never calls onValidate.
    static bool editMode() { return s_editMode; }
    static void setEditMode(bool on) { s_editMode = on; }
    virtual void onValidate() {}
    // Runs onValidate (guarded) when edit mode is on.
    void validate();

    // Frame-loop hooks a class overrides. The frame loop visits a component
    // only in the passes it has a hook for; a component made without knowing
    // its class (kAllHooks) is visited in all of them.
    enum Hook : std::uint8_t {
        kStartHook = 1,
        kUpdateHook = 2,
        kLateUpdateHook = 4,
        kFixedUpdateHook = 8,
        kAllHooks = 15,
    };
    // The passes of the frame loop that keep a list of components.
    enum Pass : std::uint8_t { kStartPass = 0, kUpdatePass, kLateUpdatePass, kFixedUpdatePass, kPasses };

    // Engine bookkeeping (used by SceneObject and the frame loop).
    struct State {
        bool awoken = false;
        bool started = false;
        bool enableDelivered = false; // onEnable ran and onDisable has not
        bool destroyPending = false;
        std::uint8_t hooks = kAllHooks;
        int slots[kPasses] = {-1, -1, -1, -1}; // place in each pass's list (-1: not listed)
        // What the frame passes ask: onEnable delivered and no destroy asked.
        // Equal to isActiveAndEnabled() between callbacks, read without
        // walking the hierarchy.
        bool runnable() const { return enableDelivered && !destroyPending; }
    };
    State& lifecycle() { return m_state; }
    void attach(SceneObject* owner);

    // Runs one lifecycle hook inside the engine's error guard.
    void invokeGuarded(void (Component::*hook)(), const char* hookName);
    // Logs the exception being handled as thrown by the named hook (call it
    // from a catch block).
    void reportHookError(const char* hookName) const;
    // Brings the enable state in line with isActiveAndEnabled (awake first).
    void refreshEnabled();

private:
    Ref<SceneObject> m_owner;
    bool m_enabled = true;
    State m_state;
    inline static bool s_editMode = false;
};

namespace detail {
// Whether T (or a class between T and Component) overrides a hook: &T::hook
// then names a member of that class, not Component's. An override that
// cannot be named from here (private, overloaded) counts as one.
#define VESK_OVERRIDES_HOOK(T, hook)                                                                             \
    ([] {                                                                                                        \
        if constexpr (requires { &T::hook; }) return !std::is_same_v<decltype(&T::hook), void (Component::*)()>; \
        else return true;                                                                                        \
    }())
template <typename T>
constexpr std::uint8_t hooksOf() {
    std::uint8_t h = 0;
    if (VESK_OVERRIDES_HOOK(T, start)) h |= Component::kStartHook;
    if (VESK_OVERRIDES_HOOK(T, update)) h |= Component::kUpdateHook;
    if (VESK_OVERRIDES_HOOK(T, lateUpdate)) h |= Component::kLateUpdateHook;
    if (VESK_OVERRIDES_HOOK(T, fixedUpdate)) h |= Component::kFixedUpdateHook;
    return h;
}
#undef VESK_OVERRIDES_HOOK
} // namespace detail

// Makes a component of class T that knows which frame-loop hooks it has.
template <typename T, typename... Args>
std::shared_ptr<T> makeComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    c->lifecycle().hooks = detail::hooksOf<T>();
    return c;
}

} // namespace engine
