#pragma once
// PhysicsCollider: hands the 2D contacts of its scene object to the six
// callbacks that scripts assign. The contact pass after every fixed step
// (engine/physics2d/ContactWorld.h) tells it, for each collider of its
// object, when a contact with another object's collider begins, stays and
// ends: collisions with a collision record (own collider, other collider),
// trigger contacts with the other collider. A callback that is not set does
// nothing.
//
// A callback may clear or replace its own field, or destroy the object,
// while it runs: the call goes on with the function it started with. A
// copy (an instantiated template) starts with no callbacks: they are what
// a script assigned to this one object, not settings.
#include "ui/controls/UIDelegates.h"

#include "engine/core/Component.h"
#include "engine/physics2d/ContactWorld.h"

namespace Client::UI {

class PhysicsCollider : public engine::Component, public engine::physics2d::ContactListener {
public:
    PhysicsCollider() = default;
    PhysicsCollider(const PhysicsCollider& other) : engine::Component(other) {}

    Collision2DDelegate collisionEnter2D;
    Collision2DDelegate collisionStay2D;
    Collision2DDelegate collisionExit2D;
    Collider2DDelegate triggerEnter2D;
    Collider2DDelegate triggerStay2D;
    Collider2DDelegate triggerExit2D;

    void onCollisionBegin(const engine::physics2d::Contact& c) override;
    void onCollisionStay(const engine::physics2d::Contact& c) override;
    void onCollisionEnd(const engine::physics2d::Contact& c) override;
    void onTriggerBegin(const engine::physics2d::Contact& c) override;
    void onTriggerStay(const engine::physics2d::Contact& c) override;
    void onTriggerEnd(const engine::physics2d::Contact& c) override;
};

} // namespace Client::UI
