// Lua tables seen from C++: protected reads, writes and method calls, and
// views that implement C++ interfaces over script tables.
#include "engine/lua/Lua.h"

#include <gtest/gtest.h>

using engine::lua::LuaError;
using engine::lua::LuaRef;
using engine::lua::LuaTable;
using engine::lua::State;
using engine::lua::TableView;

namespace {

// An interface the scripts implement with plain tables.
struct IRound {
    virtual ~IRound() = default;
    virtual int index() const = 0;
    virtual std::optional<std::string> title() const = 0;
    virtual void Start() = 0;
};

class RoundView : public IRound, public TableView {
public:
    using TableView::TableView;
    int index() const override { return static_cast<int>(m_table.get("index").toInteger()); }
    std::optional<std::string> title() const override { return m_table.get("title").toText(); }
    void Start() override { m_table.callMethod("Start"); }
};

struct Battle {
    std::vector<std::shared_ptr<IRound>> rounds;
    void SetRounds(std::vector<std::shared_ptr<IRound>> r) { rounds = std::move(r); }
    std::shared_ptr<IRound> First() const { return rounds.empty() ? nullptr : rounds.front(); }
};

} // namespace

TEST(LuaTables, ReadsAndWritesHonourMetamethods) {
    State lua;
    auto t = lua.run(R"(
        local class = {__index = function(t, k) if k == 'computed' then return (rawget(t, 'base') or 0) * 2 end
                                                 if k == 'broken' then error('no way') end end,
                       __newindex = function(t, k, v) rawset(t, k, v * 10) end}
        return setmetatable({base = 21}, class)
    )",
                     "Records")[0]
                 .asTable();
    EXPECT_EQ(t.get<int>("computed"), 42);
    try {
        t.get<std::string>("computed2");
        FAIL();
    } catch (const engine::lua::ConversionError& e) {
        EXPECT_EQ(e.message(), "bad field 'computed2' (string expected, got nil)");
    }
    EXPECT_TRUE(t.get("missing").isNil());
    EXPECT_EQ(t.get("missing").toInteger(), 0);
    t.set("fresh", 4);
    EXPECT_EQ(t.rawGet<int>("fresh"), 40);
    t.rawSet("raw", 4);
    EXPECT_EQ(t.rawGet<int>("raw"), 4);
    t.set(1, 1);
    EXPECT_EQ(t.length(), 1);
    EXPECT_EQ(t.get<int>("computed"), 42); // nothing cached: read again through __index
    t.rawSet("base", 5);
    EXPECT_EQ(t.get<int>("computed"), 10);
    try {
        t.get("broken");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_EQ(e.message(), "Records:3: no way");
    }
    EXPECT_THROW(t.set("other", "not a number"), LuaError); // the script's __newindex fails
    EXPECT_TRUE(t.rawGet("other").isNil());                 // left as the script left it
}

TEST(LuaTables, CallMethodPassesSelfAndReportsMissingFunctions) {
    State lua;
    auto step = lua.run(R"(
        local Step = {}
        Step.__index = Step
        function Step:Start() self.started = (self.started or 0) + 1 end
        function Step:Add(a, b) return self.base + a + b end
        function Step:Fail() error('step failed') end
        return setmetatable({base = 100, Quick = setmetatable({}, {__call = function() end})}, Step)
    )",
                        "Steps")[0]
                    .asTable();
    step.callMethod("Start");
    step.callMethod("Start");
    EXPECT_EQ(step.get<int>("started"), 2);
    EXPECT_EQ(step.callMethod<int>("Add", 1, 2), 103);
    struct Case {
        const char* method;
        const char* message;
    };
    for (const Case& c : {Case{"Cancel", "no such function Cancel"}, Case{"Quick", "no such function Quick"},
                          Case{"Fail", "Steps:6: step failed"}}) {
        try {
            step.callMethod(c.method);
            ADD_FAILURE() << c.method;
        } catch (const LuaError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(LuaTables, TablesStandForInterfaces) {
    State lua;
    lua.tableInterface<IRound, RoundView>();
    lua.bindClass<Battle>("Battle")
        .constructor<>()
        .method("SetRounds", &Battle::SetRounds)
        .method("First", &Battle::First);
    auto battle = lua.run(R"(
        local Round = {}
        Round.__index = function(t, k)
            if k == 'title' then return 'Round ' .. t.index end
            return Round[k]
        end
        function Round:Start() self.started = true end
        rounds = {setmetatable({index = 1}, Round), setmetatable({index = 2}, Round), {index = 3.5}}
        local b = Battle()
        b:SetRounds(rounds)
        assert(rawequal(b:First(), rounds[1]))   -- a view goes back as its table
        return b
    )",
                          "Battle")[0]
                      .as<std::shared_ptr<Battle>>();
    ASSERT_EQ(battle->rounds.size(), 3u);
    EXPECT_EQ(battle->rounds[0]->index(), 1);
    EXPECT_EQ(battle->rounds[1]->title(), "Round 2");
    EXPECT_EQ(battle->rounds[2]->index(), 0); // no integer representation reads 0
    EXPECT_EQ(battle->rounds[2]->title(), std::nullopt);
    battle->rounds[1]->Start();
    EXPECT_TRUE(lua.run("return rounds[2].started")[0].toBoolean());
    EXPECT_THROW(battle->rounds[2]->Start(), LuaError);
    // The view keeps its table alive after the script drops it.
    lua.run("rounds = nil");
    lua.fullGc();
    EXPECT_EQ(battle->rounds[0]->title(), "Round 1");
    // A script function's result taken as the interface.
    auto made = lua.run("return function() return {index = 9} end")[0].asFunction().call<std::shared_ptr<IRound>>();
    EXPECT_EQ(made->index(), 9);
}
