#pragma once
// The preview room of the character models: a singleton component and game
// module. Leaving the game run restarts it (DeInit): numbering starts again
// and the room template's group "FittingRoomRoot" is unloaded. It makes no
// rooms itself: it keeps the numbering and the template's group.
#include "core/Singleton.h"

namespace Client::Library {

class FittingRoom : public Base::SingletonComponent<FittingRoom> {
public:
    static constexpr const char* ROOT_GROUP = "FittingRoomRoot";

    void Initialize() override { m_roomIndex = 0; }
    void OnShutdown() override { DeInit(); }
    void OnRestart() override { DeInit(); }
    void DeInit();
    int RoomIndex() const { return m_roomIndex; }

private:
    int m_roomIndex = 0;
};

} // namespace Client::Library
