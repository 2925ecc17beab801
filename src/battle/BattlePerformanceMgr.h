#pragma once
// The battle playback: a queue of top-level presentation steps played one at
// a time on the frame loop. Execute starts a run with its first step; every
// frame the current step is polled and, once completed, the next one starts;
// when the queue has run dry the run's finish callback is called, once. At
// most one step completes and one starts per frame, and a step started in a
// frame is first polled in the next. The scripts skip ahead by round
// (Quick), cancel, pause, continue and clear; leaving the game run and
// shutting down clear it.
//
// A plain singleton and game module, advanced by the root component's
// module pass. An error raised while a step is polled or started in that
// pass is logged and does not end the pass: the modules after this one are
// still updated, and the failing step, already current, is polled again in
// the next frame. Errors of the scripts' own calls reach the script.
#include "battle/IPerformanceBase.h"
#include "core/Delegates.h"
#include "core/Singleton.h"

#include <deque>
#include <memory>

namespace Client::Library {

class BattlePerformanceMgr : public Base::Singleton<BattlePerformanceMgr>,
                             public std::enable_shared_from_this<BattlePerformanceMgr> {
public:
    enum class Status { Wait = 0, Start = 1, Cancel = 2, Completed = 3 };

    // Appends a step; an absent one is refused (std::invalid_argument).
    void Enqueue(std::shared_ptr<IPerformanceBase> _actionBase);
    // Starts a run: with an empty queue it calls (and drops) the callback
    // already stored, never _onFinished; while a run plays it does nothing;
    // otherwise it stores _onFinished (dropping a stored one uncalled) and
    // starts the first queued step.
    void Execute(ActionDelegate _onFinished);
    // Skips (Quick) the queued steps before the first whose RoundId is at
    // least roundId; the current step plays on.
    void Quick(int roundId);
    // Cancels the current step and empties the queue; the callback stays,
    // uncalled, for the next Execute.
    void Cancel();
    void Pause();
    void Continue();
    // Empties the queue and drops the callback and the current step, neither
    // called nor cancelled.
    void Clear();
    void DeInit() { Clear(); }

    void Initialize() override {}
    bool EnableUpdate() const override { return true; }
    void ModuleUpdate(float _elapseSeconds, float _realElapseSeconds) override;
    void OnShutdown() override { DeInit(); }
    void OnRestart() override { DeInit(); }

    Status GetStatus() const { return m_status; }
    const std::deque<std::shared_ptr<IPerformanceBase>>& Queue() const { return m_actionBaseQueue; }
    const std::shared_ptr<IPerformanceBase>& CurrentPerformance() const { return m_curPfAction; }
    bool HasFinishCallback() const { return static_cast<bool>(m_onFinished); }

private:
    bool SetStatus(Status _status);
    void Advance();
    void StartFirst();

    std::deque<std::shared_ptr<IPerformanceBase>> m_actionBaseQueue;
    std::shared_ptr<IPerformanceBase> m_curPfAction;
    ActionDelegate m_onFinished;
    Status m_status = Status::Wait;
};

} // namespace Client::Library
