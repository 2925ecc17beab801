#pragma once
// The preview room of the character models: a singleton component and game
// module. Leaving the game run restarts it (DeInit): numbering starts again
// and the room template's group "FittingRoomRoot" is unloaded. The rooms
// themselves land with the character models.
#include "core/Singleton.h"

namespace Client::Library {

class FittingRoom : public Base::SingletonComponent<FittingRoom> {
public:
    static constexpr const char* ROOT_GROUP = "FittingRoomRoot";

    void Initialize() override { m_roomIndex = 0; }
    int Priority() const override { return 0; }
    int ShutDownPriority() const override { return 0; }
    int RestartPriority() const override { return 0; }
    bool EnableUpdate() const override { return false; }
    bool EnableRestart() const override { return false; }
    void ModuleUpdate(float, float) override {}
    void ModuleLateUpdate(float, float) override {}
    void ModuleFixedUpdate(float, float) override {}
    void OnShutdown() override { DeInit(); }
    void OnRestart() override { DeInit(); }
    void DeInit();
    int RoomIndex() const { return m_roomIndex; }

private:
    int m_roomIndex = 0;
};

} // namespace Client::Library
