// Offered to Lua: everything but the module lookups.
#include "core/VESKBaseComponent.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::Base::VESKBaseComponent;
VESK_LUA_BINDINGS(bindVESKBaseComponent) {
    lua.bindClass<VESKBaseComponent>("Client.Library.Base.VESKBaseComponent")
        .base<engine::Component>()
        .staticProperty("GetInstance", &VESKBaseComponent::GetInstance)
        .staticFunction("ModuleUpdate", &VESKBaseComponent::ModuleUpdate)
        .staticFunction("ModuleLateUpdate", &VESKBaseComponent::ModuleLateUpdate)
        .staticFunction("ModuleFixedUpdate", &VESKBaseComponent::ModuleFixedUpdate)
        .staticFunction("Restart", &VESKBaseComponent::Restart)
        .staticFunction("ShutdownGame", &VESKBaseComponent::ShutdownGame)
        .property("FrameRate", &VESKBaseComponent::FrameRate, &VESKBaseComponent::SetFrameRate)
        .property("GameSpeed", &VESKBaseComponent::GameSpeed, &VESKBaseComponent::SetGameSpeed)
        .property("IsGamePaused", &VESKBaseComponent::IsGamePaused)
        .property("IsNormalGameSpeed", &VESKBaseComponent::IsNormalGameSpeed)
        .property("RunInBackground", &VESKBaseComponent::RunInBackground, &VESKBaseComponent::SetRunInBackground)
        .property("NeverSleep", &VESKBaseComponent::NeverSleep, &VESKBaseComponent::SetNeverSleep)
        .method("PauseGame", &VESKBaseComponent::PauseGame)
        .method("ResumeGame", &VESKBaseComponent::ResumeGame)
        .method("ResetNormalGameSpeed", &VESKBaseComponent::ResetNormalGameSpeed)
        .method("Shutdown", &VESKBaseComponent::Shutdown)
        .method("GameStart", &VESKBaseComponent::GameStart)
        .method("onNoticeOkBtnClicked", &VESKBaseComponent::onNoticeOkBtnClicked)
        .method("onNoticeExitBtnClicked", &VESKBaseComponent::onNoticeExitBtnClicked)
        .method("onNoticeUserUrlClicked", &VESKBaseComponent::onNoticeUserUrlClicked)
        .method("onNoticeGameUrlClicked", &VESKBaseComponent::onNoticeGameUrlClicked);
}
} // namespace
