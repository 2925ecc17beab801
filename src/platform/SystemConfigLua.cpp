#include "platform/SystemConfig.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::SystemConfig;
VESK_LUA_BINDINGS(bindSystemConfig) {
    using T = SystemConfig::ScreenTopType;
    lua.bindClass<SystemConfig>("Client.Library.SystemConfig")
        .base<Client::Library::Base::IGameModule>()
        .enumeration<T>("ScreenTopType", {{"Unknown", T::Unknown},
                                          {"Android", T::Android},
                                          {"IPhone", T::IPhone},
                                          {"IPhoneUnsafe", T::IPhoneUnsafe}})
        .constant("__SYSTEM_CONFIG_KEY", std::string(SystemConfig::__SYSTEM_CONFIG_KEY))
        .constant("__SYSTEM_UI_HEIGHT", std::string(SystemConfig::__SYSTEM_UI_HEIGHT))
        .staticProperty("Instance", [] { return SystemConfig::Instance(); })
        .staticFunction("IsSupportASTC", &SystemConfig::IsSupportASTC)
        // The module members with their setters; the others come from IGameModule.
        .property("Priority", &SystemConfig::Priority, &SystemConfig::SetPriority)
        .property("ShutDownPriority", &SystemConfig::ShutDownPriority, &SystemConfig::SetShutDownPriority)
        .property("EnableUpdate", &SystemConfig::EnableUpdate, &SystemConfig::SetEnableUpdate)
        .property("GameQuality", &SystemConfig::GameQuality, &SystemConfig::SetGameQuality)
        .property("UIScreenHeight", &SystemConfig::UIScreenHeight, &SystemConfig::SetUIScreenHeight)
        .method("Initialize", &SystemConfig::Initialize)
        .method("IsLowQuality", &SystemConfig::IsLowQuality)
        .method("ChangeQuality", &SystemConfig::ChangeQuality)
        .method("IsIOSPlatform", &SystemConfig::IsIOSPlatform)
        .method("GetScreenType", &SystemConfig::GetScreenType)
        .method("GetCurScreenType", &SystemConfig::GetCurScreenType)
        .method("GetUITopMaxPixel", &SystemConfig::GetUITopMaxPixel)
        .method("GetCurUITopPixel", &SystemConfig::GetCurUITopPixel)
        .method("FitUIScreen", &SystemConfig::FitUIScreen);
}
} // namespace
