#pragma once
// The framework's root component and its static registry of game modules.
// It applies the process settings on creation, loads the app configuration
// and starts the boot before the first frame, ticks every module in the
// engine's update, late and fixed phases, and restarts or shuts them down
// in their own orders.
#include "core/IGameModule.h"
#include "core/LogUtils.h"

#include "engine/async/Routine.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace Client::Library::Base {

class VESKBaseComponent : public engine::Component {
public:
    using ModulePtr = std::shared_ptr<IGameModule>;

    // Scene-set fields (defaults of a new instance).
    float m_gameSpeedBeforePause = 1.0f;
    int m_frameRate = 30;
    int m_highFrame = 200;
    float m_gameSpeed = 1.0f;
    bool m_runInBackground = true;
    bool m_neverSleep = true;
    engine::Ref<engine::SceneObject> m_notice;
    engine::Ref<engine::SceneObject> m_exitNotice;
    // Base address of the agreement pages ("contract?id=..." is appended).
    std::string m_agreementServerUrl;

    // ---- static registry ----
    static VESKBaseComponent* GetInstance();
    static void RegisterComponent(ModulePtr _gameModule);
    static void UnRegisterComponent(ModulePtr _gameModule);
    // The registered module whose concrete class is exactly _moduleType.
    static ModulePtr GetModule(std::type_index _moduleType);
    // Lookup by interface: IFoo in namespace N finds the registered N.Foo.
    template <typename T>
    static std::shared_ptr<T> GetModule();
    static void ModuleUpdate(float _elapseSeconds, float _realElapseSeconds);
    static void ModuleLateUpdate(float _elapseSeconds, float _realElapseSeconds);
    static void ModuleFixedUpdate(float _elapseSeconds, float _realElapseSeconds);
    // Lowest RestartPriority first; equal values in reverse list order.
    static void Restart();
    static void ShutdownGame();

    // ---- instance operations ----
    int FrameRate() const { return m_frameRate; }
    void SetFrameRate(int value);
    float GameSpeed() const { return m_gameSpeed; }
    void SetGameSpeed(float value);
    bool IsGamePaused() const { return GameSpeed() <= 0.0f; }
    bool IsNormalGameSpeed() const;
    bool RunInBackground() const { return m_runInBackground; }
    void SetRunInBackground(bool value);
    bool NeverSleep() const { return m_neverSleep; }
    void SetNeverSleep(bool value);
    void PauseGame();
    void ResumeGame();
    void ResetNormalGameSpeed();
    // Lowest ShutDownPriority first; equal values in reverse list order.
    void Shutdown();
    // Adds the launcher to this object (once per root component).
    void GameStart();

    void onNoticeOkBtnClicked();
    void onNoticeExitBtnClicked();
    void onNoticeUserUrlClicked();
    void onNoticeGameUrlClicked();

    // Engine phases.
    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void fixedUpdate() override;
    void onDestroy() override;

    // Registry inspection (tick order) and a reset for tests.
    static std::vector<ModulePtr> Modules();
    static std::size_t PendingAdds();
    static std::size_t PendingRemoves();
    static void ResetRegistry();

private:
    void OnLowMemory();
    engine::async::Routine QuitAfterNotice();
    void openAgreementPage(const std::string& pathAndQuery);
    static void applyWaiting();
    template <typename T>
    static bool resolveModuleClass(std::string& className);

    friend class IGameModuleExtention;

    int m_lowMemoryId = 0;
    bool m_launcherAdded = false;
};

// The same registry for generic code.
class IGameModuleExtention {
public:
    template <typename T>
    static void RegisterComponent(std::shared_ptr<T> _gameModule) {
        VESKBaseComponent::RegisterComponent(std::static_pointer_cast<IGameModule>(std::move(_gameModule)));
    }
    template <typename T>
    static void UnRegisterComponent(std::shared_ptr<T> _gameModule) {
        VESKBaseComponent::UnRegisterComponent(std::static_pointer_cast<IGameModule>(std::move(_gameModule)));
    }
    // Creates and registers a new module for interface T.
    template <typename T>
    static std::shared_ptr<T> GetModule();
};

// ---- templates ----

template <typename T>
bool VESKBaseComponent::resolveModuleClass(std::string& className) {
    using VESKUtility::LogUtils;
    const engine::TypeInfo* info = engine::TypeRegistry::instance().find(std::type_index(typeid(T)));
    std::string fullName = info ? info->fullName : ClassNameOf(std::type_index(typeid(T)));
    if (!info || !info->isInterface) {
        LogUtils::LogError("You must get module by interface, but '" + fullName + "' is not.");
        return false;
    }
    std::string ns = engine::TypeRegistry::namespaceOf(fullName);
    std::string shortName = engine::TypeRegistry::shortName(fullName);
    className = (ns.empty() ? std::string() : ns + ".") + shortName.substr(1);
    if (!engine::TypeRegistry::instance().find(className)) {
        LogUtils::LogError("Can not find Game Framework module type '" + className + "'.");
        return false;
    }
    return true;
}

template <typename T>
std::shared_ptr<T> VESKBaseComponent::GetModule() {
    std::string className;
    if (!resolveModuleClass<T>(className)) return nullptr;
    const engine::TypeInfo* info = engine::TypeRegistry::instance().find(className);
    return std::dynamic_pointer_cast<T>(GetModule(info->type));
}

template <typename T>
std::shared_ptr<T> IGameModuleExtention::GetModule() {
    std::string className;
    if (!VESKBaseComponent::resolveModuleClass<T>(className)) return nullptr;
    const engine::TypeInfo* info = engine::TypeRegistry::instance().find(className);
    std::shared_ptr<void> obj = info->factory ? info->factory() : nullptr;
    if (!obj) {
        VESKUtility::LogUtils::LogError("Can not create module '" + className + "'.");
        return nullptr;
    }
    auto toModule = info->casts.find(std::type_index(typeid(IGameModule)));
    if (toModule == info->casts.end()) throw std::bad_cast();
    auto module = std::static_pointer_cast<IGameModule>(toModule->second(obj));
    VESKBaseComponent::RegisterComponent(module);
    return std::dynamic_pointer_cast<T>(module);
}

} // namespace Client::Library::Base
