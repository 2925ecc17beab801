#include "platform/PausableFPSDetector.h"

#include "platform/ShowFPS_OnGUI.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindPausableFPSDetector) {
    using namespace Client::Library;
    lua.bindClass<PausableFPSDetector>("Client.Library.PausableFPSDetector")
        .constructor<>()
        .field("frame", &PausableFPSDetector::frame)
        .field("accSec", &PausableFPSDetector::accSec)
        .method("Update", &PausableFPSDetector::Update)
        .property("FPS", &PausableFPSDetector::FPS)
        .property("AccSec", &PausableFPSDetector::AccSec)
        .method("Clear", &PausableFPSDetector::Clear);
    lua.bindClass<ShowFPS_OnGUI>("Client.Library.ShowFPS_OnGUI")
        .base<engine::Component>()
        .field("m_fpsMeasuringDelta", &ShowFPS_OnGUI::m_fpsMeasuringDelta)
        .field("m_timePassed", &ShowFPS_OnGUI::m_timePassed)
        .field("m_frameCount", &ShowFPS_OnGUI::m_frameCount)
        .field("m_fps", &ShowFPS_OnGUI::m_fps)
        .method("OnGUI", &ShowFPS_OnGUI::OnGUI);
}
} // namespace
