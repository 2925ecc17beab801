/*
 * Plays the queue as a small state machine: StartFirst moves the front step into m_curPfAction,
 * and ModuleUpdate polls that step through Advance. All status changes pass through SetStatus,
 * whose false result for an unchanged status turns a repeated Execute or Cancel into a no-op.
 * Advance works in Status::Start alone, so a pause merely stops the polling and does not tell the
 * current step.
 */
#include "battle/BattlePerformanceMgr.h"

#include "core/LogUtils.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace Client::Library {

using VESKUtility::LogUtils;

bool BattlePerformanceMgr::SetStatus(Status _status) {
    if (_status == m_status) return false;
    m_status = _status;
    if (_status == Status::Completed) {
        // Moved out and cleared before the call, because the callback may call Execute and store a
        // new one, which clearing afterwards would wipe.
        ActionDelegate onFinished = std::move(m_onFinished);
        m_onFinished = nullptr;
        if (onFinished) onFinished();
    }
    return true;
}

void BattlePerformanceMgr::Enqueue(std::shared_ptr<IPerformanceBase> _actionBase) {
    if (!_actionBase) throw std::invalid_argument("BattlePerformanceMgr.Enqueue: the step is absent");
    m_actionBaseQueue.push_back(std::move(_actionBase));
}

void BattlePerformanceMgr::StartFirst() {
    m_curPfAction = m_actionBaseQueue.front();
    m_actionBaseQueue.pop_front();
    // Held apart: the step's Start may clear the manager.
    const std::shared_ptr<IPerformanceBase> step = m_curPfAction;
    step->Start();
}

void BattlePerformanceMgr::Execute(ActionDelegate _onFinished) {
    if (m_actionBaseQueue.empty()) {
        ActionDelegate stored = std::move(m_onFinished);
        m_onFinished = nullptr;
        if (stored) stored();
        return;
    }
    if (!SetStatus(Status::Start)) return;
    // Stored before the first step starts, so a Start that clears the manager drops this callback
    // too.
    m_onFinished = std::move(_onFinished);
    StartFirst();
}

void BattlePerformanceMgr::Advance() {
    if (m_status != Status::Start || !m_curPfAction) return;
    // Keeps the step alive during IsCompleted, which may clear the manager.
    const std::shared_ptr<IPerformanceBase> step = m_curPfAction;
    if (!step->IsCompleted()) return;
    if (!m_actionBaseQueue.empty()) StartFirst();
    else SetStatus(Status::Completed);
}

void BattlePerformanceMgr::ModuleUpdate(float, float) {
    try {
        Advance();
    } catch (const std::exception& e) {
        LogUtils::LogError("Battle", std::string("BattlePerformanceMgr.ModuleUpdate: ") + e.what());
    } catch (...) {
        LogUtils::LogError("Battle", "BattlePerformanceMgr.ModuleUpdate: unknown error");
    }
}

void BattlePerformanceMgr::Quick(int roundId) {
    while (!m_actionBaseQueue.empty() && m_actionBaseQueue.front()->RoundId() < roundId) {
        const std::shared_ptr<IPerformanceBase> step = m_actionBaseQueue.front();
        // Popped before the call, so a Quick that reaches back into the manager does not meet its
        // own step in the queue.
        m_actionBaseQueue.pop_front();
        step->Quick();
    }
}

void BattlePerformanceMgr::Cancel() {
    if (!SetStatus(Status::Cancel)) return;
    if (const std::shared_ptr<IPerformanceBase> step = m_curPfAction) step->Cancel();
    m_actionBaseQueue.clear();
}

void BattlePerformanceMgr::Pause() { SetStatus(Status::Wait); }

void BattlePerformanceMgr::Continue() { SetStatus(Status::Start); }

void BattlePerformanceMgr::Clear() {
    SetStatus(Status::Wait);
    m_actionBaseQueue.clear();
    m_onFinished = nullptr;
    m_curPfAction.reset();
}

} // namespace Client::Library
