#pragma once
// The battle playback manager: a plain singleton and game module. Leaving
// the game run restarts it (DeInit). It holds no performance queue: DeInit
// only counts its calls.
#include "core/Singleton.h"

namespace Client::Library {

class BattlePerformanceMgr : public Base::Singleton<BattlePerformanceMgr> {
public:
    void Initialize() override {}
    bool EnableUpdate() const override { return true; }
    void OnShutdown() override { DeInit(); }
    void OnRestart() override { DeInit(); }
    void DeInit() { ++m_deInits; }
    int DeInitCount() const { return m_deInits; }

private:
    int m_deInits = 0;
};

} // namespace Client::Library
