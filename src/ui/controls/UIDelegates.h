#pragma once
// Callback types of the UI components that scripts assign: a component
// calls such a field only when it is set.
#include <functional>

namespace engine::ui {
class PointerEventData;
}

namespace Client::UI {

// No arguments.
using NoneParamDelegate = std::function<void()>;
// A slot's id and site.
using DragDelegate = std::function<void(int id, int site)>;
// One integer (named id).
using IntDelegate = std::function<void(int id)>;
// One pointer event.
using PointerEventDataDelegate = std::function<void(engine::ui::PointerEventData*)>;

} // namespace Client::UI
