/*
 * Exposes HeroChangePos to Lua: scripts assign the delegate fields to follow drags and rotations,
 * set the slots and distances, and start or kill slides through the bound methods.
 */
#include "ui/views/HeroChangePos.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindHeroChangePos) {
    using Client::UI::HeroChangePos;
    // isMoving is a plain field, so writing it also changes whether the next drag is accepted. A
    // rotation starts only two slides, so the third tween field may still hold one from an earlier
    // move.
    lua.bindClass<HeroChangePos>("Client.UI.HeroChangePos")
        .base<engine::ui::UIBehaviour>()
        .field("OnBeginDrag", &HeroChangePos::OnBeginDrag)
        .field("OnDrag", &HeroChangePos::OnDrag)
        .field("OnEndDrag", &HeroChangePos::OnEndDrag)
        .field("OnMoveStart", &HeroChangePos::OnMoveStart)
        .field("OnMoveFinished", &HeroChangePos::OnMoveFinished)
        .field("parent", &HeroChangePos::parent)
        .field("left", &HeroChangePos::left)
        .field("center", &HeroChangePos::center)
        .field("right", &HeroChangePos::right)
        .field("maxDistance", &HeroChangePos::maxDistance)
        .field("eventDistance", &HeroChangePos::eventDistance)
        .field("isMoving", &HeroChangePos::isMoving)
        .field("tweenerDur", &HeroChangePos::tweenerDur)
        .field("leftMoveTweenter", &HeroChangePos::leftMoveTweenter)
        .field("centerMoveTweenter", &HeroChangePos::centerMoveTweenter)
        .field("rightMoveTweenter", &HeroChangePos::rightMoveTweenter)
        .method("SetData", &HeroChangePos::SetData)
        .method("DoMoveChange", &HeroChangePos::DoMoveChange)
        .method("SkillTweener", &HeroChangePos::SkillTweener);
}
} // namespace
