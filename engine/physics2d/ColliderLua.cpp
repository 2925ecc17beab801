// Lua bindings: the 2D colliders, so scripts can shape and switch them, and
// the collision record that contact callbacks hand to scripts.
#include "engine/physics2d/Collider.h"
#include "engine/physics2d/ContactWorld.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEnginePhysics2DColliders) {
    using namespace engine::physics2d;
    lua.bindClass<Collider>("Engine.Physics2D.Collider")
        .base<engine::Component>()
        .property("offset", &Collider::offset, &Collider::setOffset)
        .property("isTrigger", &Collider::isTrigger, &Collider::setTrigger);
    lua.bindClass<CircleCollider>("Engine.Physics2D.CircleCollider")
        .base<Collider>()
        .property("radius", &CircleCollider::radius, &CircleCollider::setRadius);
    lua.bindClass<RectCollider>("Engine.Physics2D.RectCollider")
        .base<Collider>()
        .property("size", &RectCollider::size, &RectCollider::setSize);
    // Read-only: a script learns of a contact, it does not make one.
    lua.bindClass<CollisionRecord>("Engine.Physics2D.CollisionRecord")
        .property("own", [](const CollisionRecord& r) { return r.own.get(); })
        .property("other", [](const CollisionRecord& r) { return r.other.get(); });
}
} // namespace
