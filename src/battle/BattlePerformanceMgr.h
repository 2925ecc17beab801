#pragma once
// The battle playback manager: a plain singleton and game module. Leaving
// the game run restarts it (DeInit). The performance queue lands with the
// battle playback; until then DeInit counts its calls only.
#include "core/Singleton.h"

namespace Client::Library {

class BattlePerformanceMgr : public Base::Singleton<BattlePerformanceMgr> {
public:
    void Initialize() override {}
    int Priority() const override { return 0; }
    int ShutDownPriority() const override { return 0; }
    int RestartPriority() const override { return 0; }
    bool EnableUpdate() const override { return true; }
    bool EnableRestart() const override { return false; }
    void ModuleUpdate(float, float) override {}
    void ModuleLateUpdate(float, float) override {}
    void ModuleFixedUpdate(float, float) override {}
    void OnShutdown() override { DeInit(); }
    void OnRestart() override { DeInit(); }
    void DeInit() { ++m_deInits; }
    int DeInitCount() const { return m_deInits; }

private:
    int m_deInits = 0;
};

} // namespace Client::Library
