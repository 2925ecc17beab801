#pragma once
// The player's device settings that survive restarts: graphics quality
// ("VESKGAMEQUALITY"), the UI top inset setting ("VESKGAMEUIHEIGHT", 0 keeps
// the whole inset, 1 removes it) and the locked frame rate ("LockFrame",
// written as 200 when absent). It also knows the screen's top type and how
// far full-screen UI moves down below a notch. Main thread only.
#include "core/Singleton.h"
#include "platform/ScreenAdapter.h"

namespace engine {
class SceneObject;
}

namespace Client::Library {

class SystemConfig : public Base::Singleton<SystemConfig> {
public:
    enum class ScreenTopType : int { Unknown = -1, Android = 0, IPhone = 1, IPhoneUnsafe = 3 };

    static constexpr const char* __SYSTEM_CONFIG_KEY = "VESKGAMEQUALITY";
    static constexpr const char* __SYSTEM_UI_HEIGHT = "VESKGAMEUIHEIGHT";

    void Initialize() override;

    int Priority() const override { return m_priority; }
    void SetPriority(int value) { m_priority = value; }
    int ShutDownPriority() const override { return m_shutDownPriority; }
    void SetShutDownPriority(int value) { m_shutDownPriority = value; }
    bool EnableUpdate() const override { return m_enableUpdate; }
    void SetEnableUpdate(bool value) { m_enableUpdate = value; }

    ScreenAdapter::GameQuality GameQuality() const { return m_gameQuality; }
    // Stores the quality and lets the screen follow it.
    void SetGameQuality(ScreenAdapter::GameQuality value);
    bool IsLowQuality() const { return GameQuality() == ScreenAdapter::GameQuality::Low; }
    // Low becomes High; High and None become Low.
    void ChangeQuality();
    bool IsIOSPlatform() const { return false; }
    ScreenTopType GetScreenType() const { return ScreenTopType::Android; }
    ScreenTopType GetCurScreenType() const { return m_curScreenType; }
    float UIScreenHeight() const { return m_uiScreenHeight; }
    // Stores the setting and broadcasts "CHANGE_UI_TOP_HEIGHT".
    void SetUIScreenHeight(float value);
    // The height of a portrait screen beyond the 9:16 shape, 0 to 100 pixels.
    int GetUITopMaxPixel() const;
    int GetCurUITopPixel() const;
    // Moves the top edge of a full-screen UI object below the top inset
    // (the vertical part of its upper-right offset); an object without a
    // rectangle transform is a null-reference error.
    void FitUIScreen(engine::SceneObject* uiObject) const;

    // False, with the log "设备不支持ASTC.", at the first ASTC format the device lacks.
    static bool IsSupportASTC();

    void SetCurScreenTypeForTests(ScreenTopType type) { m_curScreenType = type; }

private:
    ScreenTopType m_curScreenType = ScreenTopType::Unknown;
    ScreenAdapter::GameQuality m_gameQuality = ScreenAdapter::GameQuality::None;
    float m_uiScreenHeight = 1.0f;
    int m_priority = 0;
    int m_shutDownPriority = 0;
    bool m_enableUpdate = false;
};

} // namespace Client::Library
