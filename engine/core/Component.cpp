#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <exception>
#include <typeinfo>

namespace engine {

Component::Component(const Component& other) : Object(other), m_enabled(other.m_enabled) {}

SceneObject* Component::sceneObject() const { return m_owner.get(); }

Transform* Component::transform() const {
    auto* so = sceneObject();
    return so ? so->transform() : nullptr;
}

void Component::attach(SceneObject* owner) { m_owner.reset(owner); }

void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    refreshEnabled();
}

bool Component::isActiveAndEnabled() const {
    auto* so = sceneObject();
    return so && !isDestroyed() && m_enabled && so->activeInHierarchy();
}

std::string Component::toString() const {
    auto* so = sceneObject();
    return (so ? so->name() : std::string("null")) + " (" + typeNameOf(typeid(*this)) + ")";
}

void Component::invokeGuarded(void (Component::*hook)(), const char* hookName) {
    try {
        (this->*hook)();
    } catch (...) {
        reportHookError(hookName);
    }
}

void Component::validate() {
    if (s_editMode && !isDestroyed()) invokeGuarded(&Component::onValidate, "OnValidate");
}

void Component::reportHookError(const char* hookName) const {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::exception(typeNameOf(typeid(e)), e.what(),
                       std::string("  at ") + typeNameOf(typeid(*this)) + "." + hookName);
    } catch (...) {
        Log::exception("unknown", "unknown exception",
                       std::string("  at ") + typeNameOf(typeid(*this)) + "." + hookName);
    }
}

void Component::refreshEnabled() {
    auto* so = sceneObject();
    if (!so || isDestroyed()) return;
    if (so->activeInHierarchy() && !m_state.awoken) {
        m_state.awoken = true;
        invokeGuarded(&Component::awake, "Awake");
    }
    bool want = !isDestroyed() && !m_state.destroyPending && isActiveAndEnabled();
    if (want && !m_state.enableDelivered) {
        m_state.enableDelivered = true;
        invokeGuarded(&Component::onEnable, "OnEnable");
    } else if (!want && m_state.enableDelivered) {
        m_state.enableDelivered = false;
        invokeGuarded(&Component::onDisable, "OnDisable");
    }
}

} // namespace engine
