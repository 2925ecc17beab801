#include "ui/views/PhysicsCollider.h"

#include "engine/core/Serialized.h"

namespace Client::UI {

namespace {

// Calls a copy of the field: the callback may clear or replace the field,
// which must not destroy the function while it runs.
void callCollision(const Collision2DDelegate& field, const engine::physics2d::Contact& c) {
    if (!field) return;
    const Collision2DDelegate fn = field;
    fn(engine::physics2d::CollisionRecord(c));
}

void callTrigger(const Collider2DDelegate& field, const engine::physics2d::Contact& c) {
    if (!field) return;
    const Collider2DDelegate fn = field;
    fn(c.other);
}

} // namespace

void PhysicsCollider::onCollisionBegin(const engine::physics2d::Contact& c) { callCollision(collisionEnter2D, c); }
void PhysicsCollider::onCollisionStay(const engine::physics2d::Contact& c) { callCollision(collisionStay2D, c); }
void PhysicsCollider::onCollisionEnd(const engine::physics2d::Contact& c) { callCollision(collisionExit2D, c); }
void PhysicsCollider::onTriggerBegin(const engine::physics2d::Contact& c) { callTrigger(triggerEnter2D, c); }
void PhysicsCollider::onTriggerStay(const engine::physics2d::Contact& c) { callTrigger(triggerStay2D, c); }
void PhysicsCollider::onTriggerEnd(const engine::physics2d::Contact& c) { callTrigger(triggerExit2D, c); }

} // namespace Client::UI

// No template fields: the six callbacks are assigned by scripts.
VESK_SERIALIZED_COMPONENT(Client::UI::PhysicsCollider, "Client.UI.PhysicsCollider") {}
