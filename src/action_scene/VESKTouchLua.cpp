/*
 * Exposes the touch component to the Lua scripts as Client.Library.VESKTouch. Scripts reach the
 * object through the static Instance property, whose getter asks VESKTouch::Instance() itself
 * instead of holding a pointer taken at binding time. The four direction actions and m_checkDis
 * are bound as plain fields, so script access bypasses Initialize and DeInit.
 */
#include "action_scene/VESKTouch.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindVESKTouch) {
    using Client::Library::VESKTouch;
    using D = VESKTouch::TouchMoveDir;
    lua.bindClass<VESKTouch>("Client.Library.VESKTouch")
        .base<engine::Component>()
        .base<Client::Library::Base::IGameModule>()
        .staticProperty("Instance", [] { return VESKTouch::Instance(); })
        .enumeration<D>("TouchMoveDir",
                        {{"IDLE", D::IDLE}, {"LEFT", D::LEFT}, {"RIGHT", D::RIGHT}, {"UP", D::UP}, {"DOWN", D::DOWN}})
        .field("UpAction", &VESKTouch::UpAction)
        .field("DownAction", &VESKTouch::DownAction)
        .field("LeftAction", &VESKTouch::LeftAction)
        .field("RightAction", &VESKTouch::RightAction)
        .field("m_checkDis", &VESKTouch::m_checkDis)
        .method("Initialize", &VESKTouch::Initialize)
        .method("DeInit", &VESKTouch::DeInit);
}
} // namespace
