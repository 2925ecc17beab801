#pragma once
// Record views: a script table seen as one of the battle-record interfaces
// (BattleData.h) or as a presentation step (IPerformanceBase.h). A view holds
// its table (keeping it alive) and goes back to Lua as that table.
//
// Reading member M indexes the table with the key "M" in protected mode,
// __index honoured, and converts the value:
//   int     the Lua integer conversion taken as 32 bits; nil or what does not
//           convert reads 0
//   long    the same in 64 bits
//   bool    Lua truth
//   string  a string or a number as text; anything else is no text
//   list    a new array of the sequence's elements 1..#t (nil elements are
//           absent entries, or 0 in lists of int); nil is an absent list; an
//           array the framework wrote reads back as itself; another value
//           fails with "field 'M': list expected, got <type>"
//   record  a view of the table; nil is absent; another value fails
// Writing assigns in protected mode (__newindex honoured): int and long as
// Lua integers, a list as the framework's array itself. Start, Cancel and
// Quick call the table's function with the table ("no such function Start"
// when the field is no function). Script errors arrive as
// engine::lua::LuaError; the Lua stack is left as it was.
#include "battle/BattleData.h"
#include "battle/IPerformanceBase.h"

#include "engine/lua/Lua.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Client::Library {

class RecordView : public engine::lua::TableView {
public:
    using engine::lua::TableView::TableView;

protected:
    int readInt(const char* key) const { return static_cast<std::int32_t>(m_table.readInteger(key)); }
    std::int64_t readLong(const char* key) const { return m_table.readInteger(key); }
    bool readBool(const char* key) const { return m_table.readBoolean(key); }
    std::optional<std::string> readText(const char* key) const { return m_table.readText(key); }
    IntListPtr readInts(const char* key) const;
    template <typename T>
    RecordListPtr<T> readRecords(const char* key) const;
    template <typename T>
    std::shared_ptr<T> readRecord(const char* key) const;
    void writeInt(const char* key, std::int64_t value) const { m_table.set(key, value); }
};

class HeroView : public Hero, public RecordView {
public:
    using RecordView::RecordView;
};

class HurtView : public Hurt, public RecordView {
public:
    using RecordView::RecordView;
    int hurtType() const override { return readInt("hurtType"); }
    std::int64_t hurt() const override { return readLong("hurt"); }
    int uid() const override { return readInt("uid"); }
    int dotType() const override { return readInt("dotType"); }
    int fromType() const override { return readInt("fromType"); }
    int transFrom() const override { return readInt("transFrom"); }
    int transId() const override { return readInt("transId"); }
};

class StateStatusView : public StateStatus, public RecordView {
public:
    using RecordView::RecordView;
    int id() const override { return readInt("id"); }
    int uid() const override { return readInt("uid"); }
    int type() const override { return readInt("type"); }
    std::int64_t value() const override { return readLong("value"); }
    int statusType() const override { return readInt("statusType"); }
};

class SoldierStatusView : public SoldierStatus, public RecordView {
public:
    using RecordView::RecordView;
    int uid() const override { return readInt("uid"); }
    int role() const override { return readInt("role"); }
    IntListPtr targetPos() const override { return readInts("targetPos"); }
    std::int64_t status() const override { return readLong("status"); }
    std::int64_t curHp() const override { return readLong("curHp"); }
    std::int64_t curAnger() const override { return readLong("curAnger"); }
    int aniType() const override { return readInt("aniType"); }
    std::int64_t aniId() const override { return readLong("aniId"); }
    RecordListPtr<Hurt> hurts() const override { return readRecords<Hurt>("hurts"); }
    RecordListPtr<StateStatus> stateInfoList() const override { return readRecords<StateStatus>("stateInfoList"); }
    std::int64_t maxHp() const override { return readLong("maxHp"); }
    IntListPtr targetUids() const override { return readInts("targetUids"); }
    int attackIndex() const override { return readInt("attackIndex"); }
    std::int64_t skillId() const override { return readLong("skillId"); }
    void setSkillId(std::int64_t value) override { writeInt("skillId", value); }
    int attackerUid() const override { return readInt("attackerUid"); }
    void setAttackerUid(int value) override { writeInt("attackerUid", value); }
    int aliveFlag() const override { return readInt("aliveFlag"); }
    void setAliveFlag(int value) override { writeInt("aliveFlag", value); }
    RecordListPtr<SoldierStatus> soldierStatuses() const override {
        return readRecords<SoldierStatus>("soldierStatuses");
    }
    void setSoldierStatuses(RecordListPtr<SoldierStatus> value) override { m_table.set("soldierStatuses", value); }
};

class ExtraBattleInfoView : public ExtraBattleInfo, public RecordView {
public:
    using RecordView::RecordView;
    int result() const override { return readInt("result"); }
};

class ActionInfoView : public ActionInfo, public RecordView {
public:
    using RecordView::RecordView;
    int roundId() const override { return readInt("roundId"); }
    RecordListPtr<SoldierStatus> startActionEffected() const override {
        return readRecords<SoldierStatus>("startActionEffected");
    }
    RecordListPtr<SoldierStatus> endActionEffected() const override {
        return readRecords<SoldierStatus>("endActionEffected");
    }
    RecordListPtr<SoldierStatus> attackEffected() const override {
        return readRecords<SoldierStatus>("attackEffected");
    }
    RecordListPtr<SoldierStatus> doneAttackEffected() const override {
        return readRecords<SoldierStatus>("doneAttackEffected");
    }
};

class RoundInfoView : public RoundInfo, public RecordView {
public:
    using RecordView::RecordView;
    int round() const override { return readInt("round"); }
    RecordListPtr<ActionInfo> actionInfos() const override { return readRecords<ActionInfo>("actionInfos"); }
    RecordListPtr<SoldierStatus> startRoundEffected() const override {
        return readRecords<SoldierStatus>("startRoundEffected");
    }
    RecordListPtr<SoldierStatus> endRoundEffected() const override {
        return readRecords<SoldierStatus>("endRoundEffected");
    }
};

class BattleInfoView : public BattleInfo, public RecordView {
public:
    using RecordView::RecordView;
    std::shared_ptr<Hero> red() const override { return readRecord<Hero>("red"); }
    std::shared_ptr<Hero> black() const override { return readRecord<Hero>("black"); }
    RecordListPtr<SoldierStatus> startBattleEffected() const override {
        return readRecords<SoldierStatus>("startBattleEffected");
    }
    RecordListPtr<RoundInfo> rounds() const override { return readRecords<RoundInfo>("rounds"); }
    int redAuraId() const override { return readInt("redAuraId"); }
    int blackAuraId() const override { return readInt("blackAuraId"); }
    int result() const override { return readInt("result"); }
    std::shared_ptr<ExtraBattleInfo> extraBattleInfo() const override {
        return readRecord<ExtraBattleInfo>("extraBattleInfo");
    }
    int sceneId() const override { return readInt("sceneId"); }
};

// A script table as a presentation step.
class PerformanceView : public IPerformanceBase, public RecordView {
public:
    using RecordView::RecordView;
    int RoundId() const override { return readInt("RoundId"); }
    void SetRoundId(int _roundId) override { writeInt("RoundId", _roundId); }
    bool IsCompleted() override { return readBool("IsCompleted"); }
    bool IsNext() override { return readBool("IsNext"); }
    void Start() override { m_table.callMethod("Start"); }
    void Cancel() override { m_table.callMethod("Cancel"); }
    void Quick() override { m_table.callMethod("Quick"); }
    std::optional<std::string> ClazzName() const override { return readText("ClazzName"); }
};

// The view kind of each interface.
template <typename T>
struct ViewOf;
template <>
struct ViewOf<Hero> {
    using type = HeroView;
};
template <>
struct ViewOf<Hurt> {
    using type = HurtView;
};
template <>
struct ViewOf<StateStatus> {
    using type = StateStatusView;
};
template <>
struct ViewOf<SoldierStatus> {
    using type = SoldierStatusView;
};
template <>
struct ViewOf<ExtraBattleInfo> {
    using type = ExtraBattleInfoView;
};
template <>
struct ViewOf<ActionInfo> {
    using type = ActionInfoView;
};
template <>
struct ViewOf<RoundInfo> {
    using type = RoundInfoView;
};
template <>
struct ViewOf<BattleInfo> {
    using type = BattleInfoView;
};
template <>
struct ViewOf<IPerformanceBase> {
    using type = PerformanceView;
};

namespace detail {
[[noreturn]] void recordExpected(const char* key, long index, const engine::lua::LuaRef& v);
[[noreturn]] void listExpected(const char* key, const engine::lua::LuaRef& v);
// A view of an element (index from 1) or field (index 0) value: a table
// becomes a view; a bound object of the interface stays itself; nil is
// absent; anything else fails.
template <typename T>
std::shared_ptr<T> recordOf(const engine::lua::LuaRef& v, const char* key, long index) {
    if (v.isNil()) return nullptr;
    if (v.isTable()) return std::make_shared<typename ViewOf<T>::type>(engine::lua::LuaTable(v));
    try {
        return v.as<std::shared_ptr<T>>();
    } catch (const engine::lua::ConversionError&) {
        recordExpected(key, index, v);
    }
}
} // namespace detail

template <typename T>
RecordListPtr<T> RecordView::readRecords(const char* key) const {
    std::vector<engine::lua::LuaRef> elements;
    engine::lua::LuaRef v = m_table.readSequence(key, elements);
    if (v.isNil()) return nullptr;
    if (!v.isTable()) {
        try {
            return v.as<RecordListPtr<T>>(); // an array the framework wrote
        } catch (const engine::lua::ConversionError&) {
            detail::listExpected(key, v);
        }
    }
    std::vector<std::shared_ptr<T>> items;
    items.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i)
        items.push_back(detail::recordOf<T>(elements[i], key, static_cast<long>(i) + 1));
    return std::make_shared<RecordList<std::shared_ptr<T>>>(std::move(items));
}

template <typename T>
std::shared_ptr<T> RecordView::readRecord(const char* key) const {
    return detail::recordOf<T>(m_table.get(key), key, 0);
}

} // namespace Client::Library
