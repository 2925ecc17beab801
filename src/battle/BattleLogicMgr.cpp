/*
 * Flattens a battle record into a queue of steps in a single synchronous pass over its rounds,
 * actions and status lists. Top-level steps go through AddToPerformance, which numbers them and
 * hands them to BattlePerformanceMgr; nested steps are added to their group directly. Groups are
 * queued while still empty and filled afterwards, which works because the queue shares the same
 * objects. No grouping state outlives one status list.
 */
#include "battle/BattleLogicMgr.h"

#include "battle/BattleDef.h"
#include "battle/BattlePerformanceMgr.h"
#include "battle/ParallelPerformance.h"
#include "battle/PerformanceFactory.h"
#include "battle/SerialPerformance.h"
#include "core/LogUtils.h"

#include "engine/core/Format.h"
#include "engine/lua/Lua.h"

#include <stdexcept>
#include <string>

namespace Client::Library {

using VESKUtility::LogUtils;

namespace {

// The script table behind a record (nil for an absent one).
template <typename T>
engine::lua::LuaRef tableOf(const std::shared_ptr<T>& record) {
    // ParseData makes the Enter step before it checks the record, so a null has to give nil here
    // and not an error.
    if (!record) return {};
    if (auto* view = dynamic_cast<const engine::lua::TableView*>(record.get())) return view->table();
    throw std::invalid_argument("BattleLogicMgr.SetData: a record that is not a script table");
}

std::shared_ptr<IPerformanceBase> make(PerformanceType type, const engine::lua::LuaRef& data) {
    return PerformanceFactory::Create(type, data);
}

[[noreturn]] void malformed(const std::string& what) { throw std::invalid_argument("BattleLogicMgr.SetData: " + what); }

constexpr int kCasting = static_cast<int>(BattleDef::AniType::Casting);
// Either bit selects the target branch, so Normal and Skill statuses are grouped alike.
constexpr int kNormalOrSkill = static_cast<int>(BattleDef::AniType::Normal) |
                               static_cast<int>(BattleDef::AniType::Skill);
constexpr int kHit = static_cast<int>(BattleDef::AniType::Hit);

} // namespace

void BattleLogicMgr::SetData(std::shared_ptr<BattleInfo> _battleInfo) {
    ParseData(_battleInfo);
    // Reached when the parse returns normally, which includes a list dropped for want of a caster;
    // a thrown error skips it.
    PerformanceFactory::Destroy();
}

void BattleLogicMgr::AddToPerformance(std::shared_ptr<IPerformanceBase> _performance, int roundId) {
    // Enqueue throws on a null step, so a null is dropped before it gets there.
    if (!_performance) return;
    // Shifts the index so that the opening (-1) becomes 0 and the first round (0) becomes 1.
    // BattlePerformanceMgr::Quick compares against these numbers: Quick(2) skips the opening and
    // the first round.
    _performance->SetRoundId(roundId + 1);
    BattlePerformanceMgr::Instance()->Enqueue(std::move(_performance));
}

void BattleLogicMgr::ParseData(const std::shared_ptr<BattleInfo>& _battleInfo) {
    AddToPerformance(make(PerformanceType::Enter, tableOf(_battleInfo)), -1);
    if (!_battleInfo) malformed("the battle record is absent");
    ParseSoldierStatus(_battleInfo->startBattleEffected(), -1, -1);
    // The count is read on each pass because the factory's scripts run in between and may change
    // the list.
    for (int r = 0;; ++r) {
        const auto rounds = _battleInfo->rounds(); // read again before every round
        if (!rounds) malformed("the battle record has no rounds");
        if (r >= rounds->Count()) break;
        const auto round = rounds->Get(r);
        // Entries are reported counting from 1, while round numbers in the other messages count
        // from 0: r = 0 gives "rounds [1] is absent" here, but "round 0 has no actionInfos" below.
        if (!round) malformed("rounds [" + std::to_string(r + 1) + "] is absent");
        AddToPerformance(make(PerformanceType::RoundStart, tableOf(round)), r);
        ParseSoldierStatus(round->startRoundEffected(), r, -1);
        for (int a = 0;; ++a) {
            const auto actions = round->actionInfos();
            if (!actions) malformed("round " + std::to_string(r) + " has no actionInfos");
            if (a >= actions->Count()) break;
            const auto action = actions->Get(a);
            if (!action)
                malformed("round " + std::to_string(r) + " actionInfos [" + std::to_string(a + 1) + "] is absent");
            // Each of the four lists is parsed on its own, so a caster found in one is unknown to
            // the next. An action with all four present normally yields four ActionStart and
            // ActionEnd pairs.
            ParseSoldierStatus(action->startActionEffected(), r, a);
            ParseSoldierStatus(action->attackEffected(), r, a);
            ParseSoldierStatus(action->doneAttackEffected(), r, a);
            ParseSoldierStatus(action->endActionEffected(), r, a);
        }
        ParseSoldierStatus(round->endRoundEffected(), r, -1);
    }
}

void BattleLogicMgr::ParseSoldierStatus(const RecordListPtr<SoldierStatus>& _soldierStatuses, int _roundId,
                                        int _actionId) {
    // An absent list queues nothing, while an empty one still queues its opening group,
    // ActionStart and ActionEnd.
    if (!_soldierStatuses) return;
    // The group that receives the next effects. Statuses ahead of any caster fill this first one,
    // which is queued, and so played, before ActionStart.
    auto current = std::make_shared<SerialPerformance>();
    AddToPerformance(current, _roundId);
    AddToPerformance(make(PerformanceType::ActionStart, {}), _roundId);
    std::shared_ptr<SoldierStatus> caster;
    std::shared_ptr<ParallelPerformance> casterGroup;
    std::shared_ptr<ParallelPerformance> targetGroup;
    int index = 0;
    for (const auto& status : *_soldierStatuses) {
        ++index;
        if (!status)
            malformed(engine::format("roundId->{0} actionId->{1} status [{2}] is absent", _roundId, _actionId, index));
        // Before the bits are tested: a second caster takes the first one's values.
        if (caster) {
            // At this point caster is still the previous one; a casting status replaces it further
            // down, after taking its values.
            status->setSkillId(caster->aniId());
            status->setAttackerUid(caster->uid());
        }
        const engine::lua::LuaRef data = tableOf(status);
        const int aniType = status->aniType();
        // Casting is tested first, so a status that also has the Normal or Skill bit opens a
        // caster group and no target group.
        if ((aniType & kCasting) > 0) {
            current = std::make_shared<SerialPerformance>();
            AddToPerformance(current, _roundId);
            current->Add(make(PerformanceType::Casting, data));
            current->Add(make(PerformanceType::Attack, data));
            casterGroup = std::make_shared<ParallelPerformance>();
            current->Add(casterGroup);
            caster = status;
        } else if ((aniType & kNormalOrSkill) > 0) {
            if (!casterGroup) {
                LogUtils::LogError("Battle",
                                   engine::format("roundId->{0} actionId->{1} No Casting action but have attack action",
                                                  _roundId, _actionId));
                return;
            }
            current = std::make_shared<SerialPerformance>();
            casterGroup->Add(current);
            // Set before the Target step is made, so the record already has the list when the
            // factory runs.
            status->setSoldierStatuses(_soldierStatuses);
            current->Add(make(PerformanceType::Target, data));
            targetGroup = std::make_shared<ParallelPerformance>();
            current->Add(targetGroup);
        } else {
            // A Hit status opens its own group beside the other hits of the target; one without
            // the bit joins the group opened last. For Casting, Normal, Hit, Hit and a status with
            // no bits, the target gets two hit groups, and the last status adds its steps to the
            // second.
            if ((aniType & kHit) > 0 && targetGroup) {
                current = std::make_shared<SerialPerformance>();
                targetGroup->Add(current);
            }
            // An aniId of 0 or less leaves out the Hit step, but the attribute and state steps are
            // still made.
            if (status->aniId() > 0) current->Add(make(PerformanceType::Hit, data));
            current->Add(make(PerformanceType::AttrChanged, data));
            current->Add(make(PerformanceType::State, data));
        }
    }
    AddToPerformance(make(PerformanceType::ActionEnd, {}), _roundId);
}

} // namespace Client::Library
