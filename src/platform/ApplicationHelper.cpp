/*
 * Passes the application's focus, pause and quit events, and the back button, on to one set of
 * listeners. awake subscribes to the engine's three events and onDestroy takes the subscriptions
 * back, while the back button is polled in update. SetListeners may be called at any point
 * between, as the listeners are looked up when an event arrives.
 */
#include "platform/ApplicationHelper.h"

#include "engine/runtime/Application.h"
#include "engine/input/Input.h"

#include <exception>

namespace Client::Library {

namespace {
// The engine's boundary around a component callback.
template <typename F>
void guarded(F&& f) {
    try {
        f();
    } catch (...) {
        VESKUtility::LogUtils::LogException(std::current_exception());
    }
}
} // namespace

void ApplicationHelper::SetListeners(bool toSubscribe, BoolAction onApplicationFocus, BoolAction onApplicationPause,
                                     EmptyAction onApplicationQuit, EmptyAction onApplicationBack) {
    // The four listeners are replaced together, so an empty action passed here switches its event
    // off. When unsubscribing, the passed actions are ignored.
    if (toSubscribe) {
        ApplicationFocus = std::move(onApplicationFocus);
        ApplicationPause = std::move(onApplicationPause);
        ApplicationQuit = std::move(onApplicationQuit);
        ApplicationBack = std::move(onApplicationBack);
    } else {
        ApplicationFocus = nullptr;
        ApplicationPause = nullptr;
        ApplicationQuit = nullptr;
        ApplicationBack = nullptr;
    }
}

void ApplicationHelper::OnApplicationFocus(bool focus) {
    // The listener is copied first, so it may call SetListeners and replace itself while it runs.
    if (auto cb = ApplicationFocus) guarded([&] { cb(focus); });
}
void ApplicationHelper::OnApplicationPause(bool pause) {
    if (auto cb = ApplicationPause) guarded([&] { cb(pause); });
}
void ApplicationHelper::OnApplicationQuit() {
    if (auto cb = ApplicationQuit) guarded([&] { cb(); });
}

void ApplicationHelper::awake() {
    SingletonComponent::awake();
    // The base awake may leave this object destroyed, and then it must not subscribe. A nonzero
    // m_focusId means the subscriptions already exist.
    if (isDestroyed() || m_focusId) return;
    m_focusId = engine::Application::focusChanged().subscribe([this](bool f) { OnApplicationFocus(f); });
    m_pauseId = engine::Application::pauseChanged().subscribe([this](bool p) { OnApplicationPause(p); });
    m_quitId = engine::Application::quitting().subscribe([this] { OnApplicationQuit(); });
}

void ApplicationHelper::update() {
    // The device's back button reports as the escape key.
    if (!engine::Input::getKeyUp(engine::KeyCode::Escape)) return;
    if (auto cb = ApplicationBack) cb();
}

void ApplicationHelper::unsubscribe() {
    if (m_focusId) engine::Application::focusChanged().unsubscribe(m_focusId);
    if (m_pauseId) engine::Application::pauseChanged().unsubscribe(m_pauseId);
    if (m_quitId) engine::Application::quitting().unsubscribe(m_quitId);
    // Zero stands for no subscription, so a second call does nothing.
    m_focusId = m_pauseId = m_quitId = 0;
}

void ApplicationHelper::onDestroy() {
    // The subscribed lambdas hold a plain this, so they must be gone before the object is.
    unsubscribe();
    SingletonComponent::onDestroy();
}

} // namespace Client::Library
