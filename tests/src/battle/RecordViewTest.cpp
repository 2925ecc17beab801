// Record views over script tables: every read goes to the table again with
// __index honoured, the conversions of int, long, bool, text and lists,
// protected writes honouring __newindex, method calls, errors with the
// script's message, and the Lua stack left as it was.
#include "BattleFixture.h"

#include "battle/BattleDataLua.h"

using namespace battletest;
using engine::lua::LuaError;
using engine::lua::LuaTable;

namespace {
// Script snippets run through the base fixture's check, and views are then laid over the tables
// they return.
class RecordViews : public BattleTest {
protected:
    // Takes the chunk's first result, so the chunk has to return a table in first place.
    LuaTable table(const std::string& code) { return check(code)[0].asTable(); }
    // Tests take this depth before and after their calls; a view that pushes a value and forgets
    // to pop it makes the two differ.
    int top() { return lua_gettop(lua().luaState()); }
};
} // namespace

TEST_F(RecordViews, MembersConvertAsTheirTypesSay) {
    // The values sit on the edges of the conversions: 9007199254740993 is 2^53 + 1, which a double
    // can't hold, so it comes back intact only if it never passes through a floating-point number.
    LuaTable t = table(R"(
        return {uid = (1 << 32) + 5, role = '12', aniType = 1.5, status = 1 << 62, curHp = -7, curAnger = 'many',
                maxHp = 3.0, attackIndex = true, targetPos = {4, nil, 6}, targetUids = {},
                hurts = {{hurtType = 2, hurt = 9007199254740993, uid = -1, dotType = 3, fromType = 4, transFrom = 5,
                          transId = 6}, nil, {}},
                stateInfoList = {{id = 7, uid = 8, type = 9, value = -(1 << 40), statusType = 10}}})");
    // Measured once the table exists, so the comparison at the end counts only what the reads
    // leave behind.
    const int before = top();
    SoldierStatusView s(t);
    // 2^32 + 5 is 4294967301, whose low 32 bits are 5.
    EXPECT_EQ(s.uid(), 5);     // taken as 32 bits
    EXPECT_EQ(s.role(), 12);   // a numeric string converts
    EXPECT_EQ(s.aniType(), 0); // no integer representation
    EXPECT_EQ(s.status(), std::int64_t(1) << 62);
    EXPECT_EQ(s.curHp(), -7);
    EXPECT_EQ(s.curAnger(), 0);
    EXPECT_EQ(s.aniId(), 0); // missing
    EXPECT_EQ(s.maxHp(), 3);
    EXPECT_EQ(s.attackIndex(), 0);
    EXPECT_EQ(s.skillId(), 0);
    ASSERT_TRUE(s.targetPos());
    // The nil in the middle becomes 0 and keeps its place, so 6 stays at index 2.
    EXPECT_EQ(s.targetPos()->items(), (std::vector<int>{4, 0, 6}));
    // An empty table gives an empty list, whereas nil gives a null pointer; callers have to tell
    // the two apart.
    EXPECT_EQ(s.targetUids()->Count(), 0);
    EXPECT_EQ(s.soldierStatuses(), nullptr); // nil: an absent list
    auto hurts = s.hurts();
    ASSERT_EQ(hurts->Count(), 3);
    EXPECT_EQ(hurts->Get(1), nullptr); // a nil element is an absent entry
    const Hurt& h = *hurts->Get(0);
    EXPECT_EQ(h.hurtType(), 2);
    EXPECT_EQ(h.hurt(), 9007199254740993LL);
    EXPECT_EQ(h.uid(), -1);
    // Each field fills its own decimal digit, 3000 + 400 + 50 + 6, so two swapped fields would
    // change the result.
    EXPECT_EQ(h.dotType() * 1000 + h.fromType() * 100 + h.transFrom() * 10 + h.transId(), 3456);
    // The third entry is an empty table, which still gives a view; its missing fields read as 0.
    EXPECT_EQ(hurts->Get(2)->hurt(), 0);
    const auto states = s.stateInfoList();
    const StateStatus& st = *states->Get(0);
    // 7 + 8 + 9 + 10 = 34.
    EXPECT_EQ(st.id() + st.uid() + st.type() + st.statusType(), 34);
    EXPECT_EQ(st.value(), -(std::int64_t(1) << 40));
    // Indexes count from zero, so with three entries 3 is the first one out of range.
    EXPECT_THROW(hurts->Get(3), std::out_of_range);
    EXPECT_EQ(top(), before);

    PerformanceView p(table("return {ClazzName = 42, RoundId = 'x', IsNext = 0}"));
    EXPECT_EQ(p.ClazzName(), std::optional<std::string>("42")); // a number as text
    EXPECT_EQ(p.RoundId(), 0);
    EXPECT_TRUE(p.IsNext()); // 0 is true in Lua
    EXPECT_FALSE(p.IsCompleted());
    // A table doesn't convert to text, so the optional stays empty instead of the read raising an
    // error.
    EXPECT_FALSE(PerformanceView(table("return {ClazzName = {}}")).ClazzName().has_value());
}

TEST_F(RecordViews, NothingIsCachedAndIndexFunctionsAreReadEveryTime) {
    // The returned table stays empty, so each lookup falls through to __index. The counter is a
    // global so that the test can read it back, and IsCompleted turns true at the third read.
    LuaTable t = table(R"(
        reads = 0
        local Class = {__index = function(t, k)
            reads = reads + 1
            if k == 'IsCompleted' then return reads >= 3 end
        end}
        return setmetatable({}, Class))");
    PerformanceView p(t);
    EXPECT_FALSE(p.IsCompleted());
    EXPECT_FALSE(p.IsCompleted());
    EXPECT_TRUE(p.IsCompleted());
    // Three reads gave exactly three __index calls: nothing was kept, and nothing was looked up
    // twice.
    EXPECT_EQ(text("reads"), "3");

    BattleInfoView b(table("return {rounds = {{round = 1}, {round = 2}}, extraBattleInfo = {result = 3}, red = {}}"));
    auto first = b.rounds();
    auto second = b.rounds();
    ASSERT_EQ(first->Count(), 2);
    EXPECT_NE(first, second); // a new array at each read ...
    // The reference cast throws if an element is not a table view, so a wrong element type fails
    // the test instead of being passed over.
    auto tableOf = [](const std::shared_ptr<RoundInfo>& r) { return dynamic_cast<RoundInfoView&>(*r).table(); };
    EXPECT_EQ(tableOf(first->Get(1)), tableOf(second->Get(1))); // ... of views of the same tables
    EXPECT_EQ(second->Get(1)->round(), 2);
    // Lua index 2 is the entry that Get(1) returns, because the view counts from zero.
    b.table().rawGet<LuaTable>("rounds").rawGet<LuaTable>(2).rawSet("round", 20);
    EXPECT_EQ(first->Get(1)->round(), 20); // the second read sees the change
    EXPECT_EQ(b.extraBattleInfo()->result(), 3);
    EXPECT_NE(b.red(), nullptr);
    EXPECT_EQ(b.black(), nullptr);
    try {
        // A nil record reads as a null pointer, but a value of another type raises an error that
        // names the field.
        BattleInfoView(table("return {extraBattleInfo = 5}")).extraBattleInfo();
        FAIL() << "no error";
    } catch (const engine::lua::ConversionError& e) {
        EXPECT_EQ(e.message(), "field 'extraBattleInfo': record expected, got number");
    }
}

TEST_F(RecordViews, WritesHonourNewindexAndFailWithTheScriptsMessage) {
    // Lua calls __newindex only for a key the table doesn't hold yet. The handler stores with
    // rawset, since a plain assignment there would call it again.
    LuaTable t = table(R"(
        seen = {}
        local Class = {__newindex = function(t, k, v)
            if k == 'aliveFlag' and v < 0 then error('flag ' .. v .. ' refused') end
            seen[#seen + 1] = k
            rawset(t, k, v)
        end}
        statusTable = setmetatable({}, Class)
        return statusTable)");
    const int before = top();
    SoldierStatusView s(t);
    try {
        // The handler raises before it records or stores anything. The key therefore stays absent,
        // and the later write of 1 still goes through __newindex.
        s.setAliveFlag(-1);
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_NE(e.message().find("flag -1 refused"), std::string::npos) << e.message();
    }
    EXPECT_TRUE(luaTrue("rawget(statusTable, 'aliveFlag') == nil")); // left as the script left it
    s.setSkillId(9007199254740993LL);
    s.setAttackerUid(-12);
    s.setAliveFlag(1);
    EXPECT_EQ(text("table.concat(seen, ' ')"), "skillId attackerUid aliveFlag");
    // 2^53 + 1 would be rounded if it were written as a float, and math.type shows that the
    // integer subtype survived.
    EXPECT_TRUE(luaTrue("statusTable.skillId == 9007199254740993 and math.type(statusTable.skillId) == 'integer'"));
    EXPECT_EQ(s.skillId(), 9007199254740993LL);
    EXPECT_EQ(s.attackerUid(), -12);
    EXPECT_EQ(s.aliveFlag(), 1);
    // A list written is the framework's array, and reads back as that array.
    auto list = std::make_shared<RecordList<std::shared_ptr<SoldierStatus>>>(
        std::vector<std::shared_ptr<SoldierStatus>>{std::make_shared<SoldierStatusView>(t), nullptr});
    s.setSoldierStatuses(list);
    // Compares pointers: the very list that was written comes back, not a new one built from a
    // table.
    EXPECT_EQ(s.soldierStatuses(), list);
    // The array counts from zero in Lua too, and a view inside it reaches the script as its own
    // table, so the equality holds.
    EXPECT_TRUE(
        luaTrue("statusTable.soldierStatuses.Count == 2 and statusTable.soldierStatuses:Get(0) == statusTable"));
    EXPECT_TRUE(luaTrue("statusTable.soldierStatuses:Get(1) == nil"));
    EXPECT_NE(errorOf("statusTable.soldierStatuses:Get(2)").find("outside the list of 2"), std::string::npos);
    EXPECT_EQ(top(), before);
}

TEST_F(RecordViews, MethodsAreTheTablesFunctionsCalledWithTheTable) {
    // Start records the number of extra arguments, or false if self is another table, so one
    // recorded value checks both.
    check(R"(
        calls = {}
        good = {}
        function good:Start(...) calls[#calls + 1] = (self == good) and select('#', ...) end
        function good:Cancel() error('cannot cancel') end
        callable = {Start = setmetatable({}, {__call = function() calls[#calls + 1] = 'called' end})}
        missing = {Quick = 5}
    )");
    const int before = top();
    PerformanceView g(lua().globals().get<LuaTable>("good"));
    g.Start();
    EXPECT_EQ(text("tostring(calls[1])"), "0"); // self is the table, no other argument
    try {
        g.Cancel();
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_NE(e.message().find("cannot cancel"), std::string::npos);
    }
    struct Case {
        const char* table;
        void (PerformanceView::*method)();
        const char* message;
    };
    // A table with a __call metamethod, a number and a missing key are refused alike: only a real
    // function is called.
    const Case cases[] = {
        {"callable", &PerformanceView::Start, "no such function Start"},
        {"missing", &PerformanceView::Quick, "no such function Quick"},
        {"missing", &PerformanceView::Cancel, "no such function Cancel"},
    };
    for (const Case& c : cases) {
        PerformanceView v(lua().globals().get<LuaTable>(c.table));
        try {
            (v.*c.method)();
            ADD_FAILURE() << c.message;
        } catch (const LuaError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // The one entry is from good:Start; had the __call handler run, it would have added a second.
    EXPECT_TRUE(luaTrue("#calls == 1"));
    EXPECT_EQ(top(), before);
}

TEST_F(RecordViews, TablesPassedFromLuaBecomeViewsAndGoBackAsThemselves) {
    // Both enqueued values are changed or compared from Lua afterwards, which shows whether the
    // queue holds the objects themselves or copies.
    check(R"(
        s = step('s')
        local m = Client.Library.BattlePerformanceMgr.Instance
        m:Enqueue(s)
        g = Client.Library.SerialPerformance()
        g:Add(step('inner'))
        m:Enqueue(g)
        g.RoundId = 4
    )");
    ASSERT_EQ(mgr()->Queue().size(), 2u);
    // A plain Lua table is queued wrapped in a view, so the cast has to succeed before its table
    // can be compared.
    auto* view = dynamic_cast<PerformanceView*>(mgr()->Queue()[0].get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->table(), lua().globals().get<LuaTable>("s"));
    // RoundId was set after the enqueue, so reading 4 here means that the queue shares the object
    // with the script.
    EXPECT_EQ(mgr()->Queue()[1]->RoundId(), 4);
    EXPECT_EQ(text("g.ClazzName .. ' ' .. tostring(g.IsCompleted) .. ' ' .. tostring(g.IsNext)"),
              "SerialPerformance true true");
    // Both nil and a value of the wrong type are refused, each with its own message.
    EXPECT_NE(errorOf("Client.Library.BattlePerformanceMgr.Instance:Enqueue(nil)").find("the step is absent"),
              std::string::npos);
    EXPECT_NE(errorOf("Client.Library.BattlePerformanceMgr.Instance:Enqueue(7)").find("IPerformanceBase expected"),
              std::string::npos);
}
