/*
 * Binds the six contact callbacks as Lua fields, so a script subscribes to a contact event by
 * assigning one; the handlers that run them are not bound here.
 */
#include "ui/views/PhysicsCollider.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindPhysicsCollider) {
    using Client::UI::PhysicsCollider;
    lua.bindClass<PhysicsCollider>("Client.UI.PhysicsCollider")
        .base<engine::Component>()
        .field("collisionEnter2D", &PhysicsCollider::collisionEnter2D)
        .field("collisionStay2D", &PhysicsCollider::collisionStay2D)
        .field("collisionExit2D", &PhysicsCollider::collisionExit2D)
        .field("triggerEnter2D", &PhysicsCollider::triggerEnter2D)
        .field("triggerStay2D", &PhysicsCollider::triggerStay2D)
        .field("triggerExit2D", &PhysicsCollider::triggerExit2D);
}
} // namespace
