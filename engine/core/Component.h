#pragma once
// Component: behaviour attached to a scene object. Lifecycle, driven by the
// engine: awake (when first active), onEnable/onDisable (on real changes of
// "active and enabled"), start (before the first update), update,
// lateUpdate, fixedUpdate, onDestroy. An exception thrown from any of them
// is caught at that boundary and logged; the frame goes on.
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <string>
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

    template <typename T> T* getComponent() const;
    template <typename T> T* getComponentInChildren(bool includeInactive = false) const;
    template <typename T> T* getComponentInParent(bool includeInactive = false) const;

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

    // Engine bookkeeping (used by SceneObject and the frame loop).
    struct State {
        bool awoken = false;
        bool started = false;
        bool enableDelivered = false; // onEnable ran and onDisable has not
        bool destroyPending = false;
        int worldIndex = -1; // slot in the frame loop's list
    };
    State& lifecycle() { return m_state; }
    void attach(SceneObject* owner);

    // Runs one lifecycle hook inside the engine's error guard.
    void invokeGuarded(void (Component::*hook)(), const char* hookName);
    // Brings the enable state in line with isActiveAndEnabled (awake first).
    void refreshEnabled();

private:
    Ref<SceneObject> m_owner;
    bool m_enabled = true;
    State m_state;
};

} // namespace engine
