// The record views, and their registration: a table passed where a record
// interface is expected becomes its view, the steps' interface and the
// framework's status arrays are offered to the scripts.
#include "battle/BattleDataLua.h"

namespace Client::Library {

namespace detail {

// Index 0 marks a plain field, and list elements count from 1 as in Lua: a number as second
// element gives "field 'hurts' [2]: record expected, got number".
void recordExpected(const char* key, long index, const engine::lua::LuaRef& v) {
    std::string where = "field '" + std::string(key) + "'";
    if (index > 0) where += " [" + std::to_string(index) + "]";
    throw engine::lua::ConversionError(where + ": record expected, got " + v.typeName());
}

void listExpected(const char* key, const engine::lua::LuaRef& v) {
    throw engine::lua::ConversionError("field '" + std::string(key) + "': list expected, got " + v.typeName());
}

} // namespace detail

// Callers must tell null from empty: a nil field gives a null pointer, an empty table a list with
// Count 0.
IntListPtr RecordView::readInts(const char* key) const {
    std::vector<engine::lua::LuaRef> elements;
    engine::lua::LuaRef v = m_table.readSequence(key, elements);
    if (v.isNil()) return nullptr;
    if (!v.isTable()) {
        try {
            return v.as<IntListPtr>();
        } catch (const engine::lua::ConversionError&) {
            // Does not return, so a value that is neither table nor array never reaches the
            // copying below.
            detail::listExpected(key, v);
        }
    }
    std::vector<int> items;
    items.reserve(elements.size());
    // An element that does not convert becomes 0 instead of being dropped, which keeps later
    // indexes in place. Only the low 32 bits survive: 4294967297 reads as 1.
    for (const auto& e : elements) items.push_back(static_cast<std::int32_t>(e.toInteger(0)));
    return std::make_shared<RecordList<int>>(std::move(items));
}

} // namespace Client::Library

namespace {
VESK_LUA_BINDINGS(bindBattleData) {
    using namespace Client::Library;
    // Pairs each interface with the view that wraps a table passed for it. Nested records take
    // their view from ViewOf instead, so the two sets of pairs must agree.
    lua.tableInterface<Hero, HeroView>()
        .tableInterface<Hurt, HurtView>()
        .tableInterface<StateStatus, StateStatusView>()
        .tableInterface<SoldierStatus, SoldierStatusView>()
        .tableInterface<ExtraBattleInfo, ExtraBattleInfoView>()
        .tableInterface<ActionInfo, ActionInfoView>()
        .tableInterface<RoundInfo, RoundInfoView>()
        .tableInterface<BattleInfo, BattleInfoView>()
        .tableInterface<IPerformanceBase, PerformanceView>();
    // RoundId has a setter as well; the other properties are read-only to scripts.
    lua.bindClass<IPerformanceBase>("Client.Library.IPerformanceBase")
        .property("RoundId", &IPerformanceBase::RoundId, &IPerformanceBase::SetRoundId)
        .property("IsCompleted", &IPerformanceBase::IsCompleted)
        .property("IsNext", &IPerformanceBase::IsNext)
        .method("Start", &IPerformanceBase::Start)
        .method("Cancel", &IPerformanceBase::Cancel)
        .method("Quick", &IPerformanceBase::Quick)
        .property("ClazzName", &IPerformanceBase::ClazzName);
    using StatusList = RecordList<std::shared_ptr<SoldierStatus>>;
    // setSoldierStatuses stores the framework's own array in a script table, so scripts need this
    // class to read it. Unlike a Lua sequence it starts at 0: with Count 3, Get(0) to Get(2) are
    // valid.
    lua.bindClass<StatusList>("Client.Library.SoldierStatusList")
        .property("Count", &StatusList::Count)
        .method("Get", &StatusList::Get);
}
} // namespace
