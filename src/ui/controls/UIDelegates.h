#pragma once
// Callback types of the UI components that scripts assign: a component
// calls such a field only when it is set.
#include <functional>

namespace engine::ui {
class PointerEventData;
}
namespace engine::physics2d {
class Collider;
struct CollisionRecord;
} // namespace engine::physics2d

namespace Client::UI {

// No arguments.
using NoneParamDelegate = std::function<void()>;
// A slot's id and site.
using DragDelegate = std::function<void(int id, int site)>;
// One integer (named id).
using IntDelegate = std::function<void(int id)>;
// One pointer event.
using PointerEventDataDelegate = std::function<void(engine::ui::PointerEventData*)>;
// A 2D collision: the listening side's collider and the other's.
using Collision2DDelegate = std::function<void(const engine::physics2d::CollisionRecord&)>;
// The other collider of a 2D trigger contact (null when it was destroyed).
using Collider2DDelegate = std::function<void(engine::physics2d::Collider* other)>;

} // namespace Client::UI
