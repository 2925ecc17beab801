#pragma once
// The one-finger swipe module: it watches the first touch (index 0) and
// decides once per touch whether the finger was flicked left, right, up or
// down, from the first frame whose movement passes the threshold (squared
// screen pixels, strictly greater) with a dominant axis, then calls the
// callback the scripts assigned for that direction. The next swipe needs
// the finger to lift (phase ended) and a new touch. A direction without a
// callback still uses up the touch.
//
// A singleton component and game module whose EnableUpdate is false: the
// root component's pass does not run it. The game-run state calls
// ModuleUpdate once per frame, and the scripts may call it too. Created by
// the launcher; leaving the game run restarts it, which drops the callbacks.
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
    bool EnableUpdate() const override { return false; }
    // One detection step: detect (waiting), re-arm (after a swipe, once the
    // finger lifts), fire (a direction found). The module counts the touch
    // as used before it calls the callback, so a callback that fails is not
    // called again for the same touch.
    void ModuleUpdate(float _elapseSeconds, float _realElapseSeconds) override;
    void OnShutdown() override {}
    void OnRestart() override { DeInit(); }
    void DeInit();

    TouchMoveDir MoveDir() const { return m_moveDir; }
    // 0 waiting for a swipe, 1 direction found, 2 waiting for the finger to lift.
    int TouchState() const { return m_touchState; }

private:
    TouchMoveDir m_moveDir = TouchMoveDir::IDLE;
    int m_touchState = 0;
};

} // namespace Client::Library
