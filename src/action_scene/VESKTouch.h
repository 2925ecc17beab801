#pragma once
// The one-finger swipe module: the callbacks the scripts assign per
// direction. Created by the launcher; leaving the game run restarts it,
// which drops the callbacks. It holds the callbacks only: no touch input
// reaches it, so nothing calls them.
#include "core/Delegates.h"
#include "core/Singleton.h"

namespace Client::Library {

class VESKTouch : public Base::SingletonComponent<VESKTouch> {
public:
    enum class TouchMoveDir { IDLE = 0, LEFT = 1, RIGHT = 2, UP = 3, DOWN = 4 };

    ActionDelegate UpAction;
    ActionDelegate DownAction;
    ActionDelegate LeftAction;
    ActionDelegate RightAction;
    float m_checkDis = 1;

    void Initialize() override {}
    void OnRestart() override { DeInit(); }
    void DeInit();

private:
    // Swipe state, read once swipe detection is built.
    [[maybe_unused]] TouchMoveDir m_moveDir = TouchMoveDir::IDLE;
    [[maybe_unused]] int m_touchState = 0;
};

} // namespace Client::Library
