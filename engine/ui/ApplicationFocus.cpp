#include "engine/ui/ApplicationFocus.h"

#include "engine/runtime/Application.h"

#include <utility>

namespace engine::ui {

void ApplicationFocusListener::listen(std::function<void(bool)> handler) {
    stop();
    m_id = Application::focusChanged().subscribe(std::move(handler));
}

void ApplicationFocusListener::stop() {
    if (m_id) Application::focusChanged().unsubscribe(m_id);
    m_id = 0;
}

} // namespace engine::ui
