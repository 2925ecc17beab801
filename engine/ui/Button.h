#pragma once
// Button: a selectable whose left-button click, while active and
// interactable, runs its onClick listeners in order.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

#include <memory>

namespace engine::ui {

class Button : public Selectable, public PointerClickHandler {
public:
    using ClickedEvent = UiEvent<>;
    Button() : m_onClick(std::make_shared<ClickedEvent>()) {}
    // A copy starts with no listeners of its own (listeners are set by code).
    Button(const Button& o) : Selectable(o), m_onClick(std::make_shared<ClickedEvent>()) {}

    const std::shared_ptr<ClickedEvent>& onClick() const { return m_onClick; }
    void handlePointerClick(PointerEventData& e) override;

private:
    std::shared_ptr<ClickedEvent> m_onClick;
};

} // namespace engine::ui
