#pragma once
// The battle record as the framework reads it. The scripts compute a battle
// and hand over a tree of tables; the framework never copies it, it reads
// each table through one of these interfaces (record views over the table,
// BattleDataLua.h) and writes a few results back into the same tables.
//
// Members keep the record's own names. Every read goes to the table again: a
// missing field reads as 0, false or absent, a script error raised while
// reading or writing reaches the caller as engine::lua::LuaError. Lists are
// new arrays at every read (RecordList), except an array the framework wrote
// into a field, which reads back as that same array.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Client::Library {

// An ordered array of the framework, made from a Lua sequence or by the
// framework itself. Scripts see Count and Get(index), index from 0.
template <typename E>
class RecordList : public std::enable_shared_from_this<RecordList<E>> {
public:
    RecordList() = default;
    explicit RecordList(std::vector<E> items) : m_items(std::move(items)) {}

    int Count() const { return static_cast<int>(m_items.size()); }
    // Throws std::out_of_range outside 0 .. Count - 1.
    const E& Get(int index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= m_items.size())
            throw std::out_of_range("index " + std::to_string(index) + " is outside the list of " +
                                    std::to_string(m_items.size()));
        return m_items[static_cast<std::size_t>(index)];
    }
    const std::vector<E>& items() const { return m_items; }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<E> m_items;
};

template <typename T>
using RecordListPtr = std::shared_ptr<RecordList<std::shared_ptr<T>>>;
using IntListPtr = std::shared_ptr<RecordList<int>>;

// One of the two hero records of a battle; no members.
class Hero {
public:
    virtual ~Hero() = default;
};

// One damage entry of a status.
class Hurt {
public:
    virtual ~Hurt() = default;
    virtual int hurtType() const = 0;
    virtual std::int64_t hurt() const = 0;
    virtual int uid() const = 0;
    virtual int dotType() const = 0;
    virtual int fromType() const = 0;
    virtual int transFrom() const = 0;
    virtual int transId() const = 0;
};

// One state entry of a status.
class StateStatus {
public:
    virtual ~StateStatus() = default;
    virtual int id() const = 0;
    virtual int uid() const = 0;
    virtual int type() const = 0;
    virtual std::int64_t value() const = 0;
    virtual int statusType() const = 0;
};

// One change of one unit. The parser reads uid, aniType and aniId, and
// writes skillId, attackerUid and soldierStatuses.
class SoldierStatus {
public:
    virtual ~SoldierStatus() = default;
    virtual int uid() const = 0;
    virtual int role() const = 0;
    virtual IntListPtr targetPos() const = 0;
    virtual std::int64_t status() const = 0;
    virtual std::int64_t curHp() const = 0;
    virtual std::int64_t curAnger() const = 0;
    // Set of BattleDef::AniType bits.
    virtual int aniType() const = 0;
    virtual std::int64_t aniId() const = 0;
    virtual RecordListPtr<Hurt> hurts() const = 0;
    virtual RecordListPtr<StateStatus> stateInfoList() const = 0;
    virtual std::int64_t maxHp() const = 0;
    virtual IntListPtr targetUids() const = 0;
    virtual int attackIndex() const = 0;
    virtual std::int64_t skillId() const = 0;
    virtual void setSkillId(std::int64_t value) = 0;
    virtual int attackerUid() const = 0;
    virtual void setAttackerUid(int value) = 0;
    virtual int aliveFlag() const = 0;
    virtual void setAliveFlag(int value) = 0;
    virtual RecordListPtr<SoldierStatus> soldierStatuses() const = 0;
    virtual void setSoldierStatuses(RecordListPtr<SoldierStatus> value) = 0;
};

class ExtraBattleInfo {
public:
    virtual ~ExtraBattleInfo() = default;
    virtual int result() const = 0;
};

// One action within a round.
class ActionInfo {
public:
    virtual ~ActionInfo() = default;
    virtual int roundId() const = 0;
    virtual RecordListPtr<SoldierStatus> startActionEffected() const = 0;
    virtual RecordListPtr<SoldierStatus> endActionEffected() const = 0;
    virtual RecordListPtr<SoldierStatus> attackEffected() const = 0;
    virtual RecordListPtr<SoldierStatus> doneAttackEffected() const = 0;
};

// One round.
class RoundInfo {
public:
    virtual ~RoundInfo() = default;
    virtual int round() const = 0;
    virtual RecordListPtr<ActionInfo> actionInfos() const = 0;
    virtual RecordListPtr<SoldierStatus> startRoundEffected() const = 0;
    virtual RecordListPtr<SoldierStatus> endRoundEffected() const = 0;
};

// The whole battle.
class BattleInfo {
public:
    virtual ~BattleInfo() = default;
    virtual std::shared_ptr<Hero> red() const = 0;
    virtual std::shared_ptr<Hero> black() const = 0;
    virtual RecordListPtr<SoldierStatus> startBattleEffected() const = 0;
    virtual RecordListPtr<RoundInfo> rounds() const = 0;
    virtual int redAuraId() const = 0;
    virtual int blackAuraId() const = 0;
    virtual int result() const = 0;
    virtual std::shared_ptr<ExtraBattleInfo> extraBattleInfo() const = 0;
    virtual int sceneId() const = 0;
};

} // namespace Client::Library
