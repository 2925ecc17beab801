#pragma once
// ApplicationFocusListener: lets a component hear the application's focus
// changes (Application::focusChanged) while it wants them, typically from
// onEnable to onDisable. A copy listens to nothing; destruction stops.
#include <functional>

namespace engine::ui {

class ApplicationFocusListener {
public:
    ApplicationFocusListener() = default;
    ApplicationFocusListener(const ApplicationFocusListener&) {}
    ApplicationFocusListener& operator=(const ApplicationFocusListener&) { return *this; }
    ~ApplicationFocusListener() { stop(); }

    // Replaces any earlier handler; told the new focus on every real change.
    void listen(std::function<void(bool focused)> handler);
    void stop();
    bool listening() const { return m_id != 0; }

private:
    int m_id = 0;
};

} // namespace engine::ui
