#pragma once
// The battle record parser. SetData walks a battle record in playing order
// and fills the playback queue (BattlePerformanceMgr) with presentation
// steps made by the scripts' factory (PerformanceFactory), grouped by the
// animation bits of each status, then forgets the factory so that the next
// record is parsed with the factory script loaded afresh.
//
// Top-level steps carry RoundId 0 for the battle's opening and k for the
// k-th round of the record. Each status list gives an opening serial group,
// an ActionStart step, one serial group per caster (Casting, Attack and a
// parallel group of the targets' serial groups, each holding Target and a
// parallel group of hit groups) and an ActionEnd step. Statuses after a
// caster get its aniId and uid as skillId and attackerUid; a target's
// status gets the whole list as soldierStatuses.
//
// An absent or malformed record (no rounds, a round without actionInfos, an
// absent entry), a script error, or a factory that makes no steps stops the
// parse with an error to the caller; the steps queued so far stay and the
// factory is kept. A list with a Normal or Skill status before any caster
// logs "roundId->r actionId->a No Casting action but have attack action"
// under "Battle" and is dropped from there on (its ActionEnd too).
//
// A plain singleton and game module that keeps no state and does nothing on
// the frame loop.
#include "battle/BattleData.h"
#include "battle/IPerformanceBase.h"
#include "core/Singleton.h"

#include <memory>

namespace Client::Library {

class BattleLogicMgr : public Base::Singleton<BattleLogicMgr>, public std::enable_shared_from_this<BattleLogicMgr> {
public:
    void SetData(std::shared_ptr<BattleInfo> _battleInfo);
    void Initialize() override {}

private:
    void ParseData(const std::shared_ptr<BattleInfo>& _battleInfo);
    // r is -1 for the battle's opening, else the round's index; a is -1 for
    // lists of a round, else the action's index.
    void ParseSoldierStatus(const RecordListPtr<SoldierStatus>& _soldierStatuses, int _roundId, int _actionId);
    void AddToPerformance(std::shared_ptr<IPerformanceBase> _performance, int roundId);
};

} // namespace Client::Library
