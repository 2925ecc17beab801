#include "update/UIUpdate.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindUIUpdate) {
    using namespace Client::Library::DownLoader;
    using Client::Library::UIUpdate;
    lua.bindClass<UIUpdate>("Client.Library.UIUpdate")
        .base<Client::Library::UIBase>()
        .property("m_showType", &UIUpdate::m_showType, &UIUpdate::Setm_showType)
        .method("SetMessageBoxCallBack", &UIUpdate::SetMessageBoxCallBack)
        .method("SetStartCallBack", &UIUpdate::SetStartCallBack)
        .method("SetMainSlider", &UIUpdate::SetMainSlider)
        .method("SetSubSlider", &UIUpdate::SetSubSlider)
        .method("SetIsEnableUpdate", &UIUpdate::SetIsEnableUpdate)
        .method("SetText", &UIUpdate::SetText)
        .method("DisableVideo", &UIUpdate::DisableVideo)
        .method("SetStartDownloadUI", &UIUpdate::SetStartDownloadUI)
        .method("ShowDownLoadUI", &UIUpdate::ShowDownLoadUI)
        .method("CheckShowVideo", &UIUpdate::CheckShowVideo)
        .method("SetDownLoadFinishUI", &UIUpdate::SetDownLoadFinishUI);
}
} // namespace
