/*
 * Picks one of two image pairs once, in OnInit, from the update flag that VESKUpdateState stored
 * after connecting. The game-run state shows the panel on leaving, and the update state closes it
 * when InitScene is loaded.
 */
#include "boot/UISwitch.h"

#include "platform/NativeDataWrapper.h"
#include "resources/LocalResManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"

namespace Client::Library {

namespace {
// Switches the whole scene object, not just the image; an unset reference or a missing object is
// skipped.
void showImage(const engine::Ref<engine::ui::RawImage>& image, bool on) {
    if (auto* g = image.get())
        if (auto* so = g->sceneObject()) so->setActive(on);
}
} // namespace

void UISwitch::OnInit() {
    UIBase::OnInit();
    const bool enabled = NativeDataWrapper::IsEnableUpdate();
    // Both pairs are written, one with the negated flag, so the template's own active states do
    // not matter.
    showImage(m_BackgroundRawImage, enabled);
    showImage(m_enableBg, enabled);
    showImage(m_DisableUpdateRawImage, !enabled);
    showImage(m_disableBg, !enabled);
    if (auto* t = m_logoutText.get()) t->setText(LocalResManager::Instance()->TryGetLangStr("__STR_LOGOUT_TEXT"));
}


} // namespace Client::Library

using Client::Library::UISwitch;
VESK_SERIALIZED_COMPONENT(Client::Library::UISwitch, "Client.Library.UISwitch", Client::Library::UIBase) {
    fields.add("m_BackgroundRawImage", &UISwitch::m_BackgroundRawImage)
        .add("m_DisableUpdateRawImage", &UISwitch::m_DisableUpdateRawImage)
        .add("m_enableBg", &UISwitch::m_enableBg)
        .add("m_disableBg", &UISwitch::m_disableBg)
        .add("m_logoutText", &UISwitch::m_logoutText);
}
VESK_SERIALIZED_COMPONENT(Client::Library::UISplashLogo, "Client.Library.UISplashLogo", Client::Library::UIBase) {}
