/*
 * Turns the movement of touch 0 into a single direction callback, with m_touchState carrying
 * progress between calls of ModuleUpdate. The order of its three blocks matters: a swipe found by
 * the first fires in the last during the same call, while a lift seen by the middle one allows
 * detection only from the next call.
 */
#include "action_scene/VESKTouch.h"

#include "core/LogUtils.h"

#include "engine/input/Input.h"

#include <cmath>

namespace Client::Library {

using VESKUtility::LogUtils;

// Leaves m_touchState alone, so a touch already used still has to end before another swipe counts.
void VESKTouch::DeInit() {
    UpAction = nullptr;
    DownAction = nullptr;
    LeftAction = nullptr;
    RightAction = nullptr;
}

void VESKTouch::ModuleUpdate(float, float) {
    using engine::Input;
    using engine::TouchPhase;
    if (m_touchState == 0 && Input::touchCount() > 0) {
        const engine::Touch touch = Input::getTouch(0);
        const glm::vec2 d = touch.deltaPosition;
        if (touch.phase == TouchPhase::Moved && d.x * d.x + d.y * d.y > m_checkDis) {
            if (std::fabs(d.x) > std::fabs(d.y)) {
                m_moveDir = d.x > 0 ? TouchMoveDir::RIGHT : TouchMoveDir::LEFT;
                m_touchState = 1;
            }
            // An exact diagonal such as (3, 3) passes neither test, so the state stays 0 and a
            // later frame can still decide.
            if (std::fabs(d.y) > std::fabs(d.x)) {
                m_moveDir = d.y > 0 ? TouchMoveDir::UP : TouchMoveDir::DOWN;
                m_touchState = 1;
            }
        }
    }
    if (m_touchState == 2 && Input::touchCount() > 0 && Input::getTouch(0).phase == TouchPhase::Ended) {
        m_moveDir = TouchMoveDir::IDLE;
        m_touchState = 0;
    }
    if (m_touchState == 1) {
        const char* word = nullptr;
        ActionDelegate action;
        switch (m_moveDir) {
        case TouchMoveDir::RIGHT:
            word = "right";
            action = RightAction;
            break;
        case TouchMoveDir::LEFT:
            word = "left";
            action = LeftAction;
            break;
        case TouchMoveDir::UP:
            word = "up";
            action = UpAction;
            break;
        case TouchMoveDir::DOWN:
            word = "down";
            action = DownAction;
            break;
        case TouchMoveDir::IDLE: break;
        }
        if (word) LogUtils::Log(word);
        m_touchState = 2;
        if (action) action();
    }
}

} // namespace Client::Library
