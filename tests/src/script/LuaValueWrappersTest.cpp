// The Lua value wrappers from Lua (factories, fields, conversions, reference
// semantics) and the Lua-to-native call counter.
#include "support/framework/LuaHostFixture.h"

#include "script/Color2ForLua.h"
#include "script/Color32ForLua.h"
#include "script/ColorForLua.h"
#include "script/LuaCallCsCountManager.h"
#include "script/QuaternionForLua.h"
#include "script/Vector2ForLua.h"
#include "script/Vector3ForLua.h"
#include "script/Vector4ForLua.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

using namespace Client::Library;
using vesk::testing::LuaHostTest;

namespace {

// Each test gets its own Lua host with a few native functions registered, which the scripts call
// by name. The counter is a singleton that outlives a single test, so the destructor resets it;
// otherwise counts from one test would show up in the next.
class LuaValueWrappersTest : public LuaHostTest {
protected:
    LuaValueWrappersTest() {
        (void)engine::toColor32(engine::Color()); // links the render layer's value types
        // The host has to be up before lua() is used to register functions.
        initHost();
        // Framework operations that take and return wrappers.
        lua().function("nudge", [](const std::shared_ptr<Vector3ForLua>& v) { v->x += 1; });
        // Hands the same shared pointer back, which lets a script check with rawequal that
        // identity survives the trip through native code.
        lua().function("echo", [](const std::shared_ptr<Vector3ForLua>& v) { return v; });
        // Captures the fixture to store its result, so it may only be called while the fixture is
        // alive.
        lua().function("readBack", [this](const std::shared_ptr<Vector3ForLua>& v) { kept = v->ToVector3(); });
        // Returns the plain value pair, not the wrapper. The two colours differ in red, blue and
        // alpha, so a swapped order would be noticed.
        lua().function("pair", [] { return Color2{engine::Color(1, 0, 0, 1), engine::Color(0, 0, 1, 0.5f)}; });
    }
    ~LuaValueWrappersTest() override { LuaCallCsCountManager::ResetSingletonForTests(); }
    glm::vec3 kept{0};
};

TEST_F(LuaValueWrappersTest, FactoriesFieldsAndConversions) {
    // The round trips go from wrapper to engine value to a new wrapper, because the engine value
    // is what the factories accept besides plain numbers. Setting v3.z to 30 after creation shows
    // that a conversion reads the current fields, not the factory arguments. Defaults differ by
    // argument count: a colour from three numbers has alpha 1 (255 for the byte form), while one
    // from no arguments has alpha 0. Converting a colour pair builds new inner wrappers, and a
    // pair from the bare constructor has nil colours. The numbers used are exact in single
    // precision, so == is enough.
    check(R"(
        local L = Client.Library
        local function near(a, b) return math.abs(a - b) < 1e-6 end

        local v2 = L.Vector2ForLua.CreateVector2ForLua(1.5, -2)
        assert(v2.x == 1.5 and v2.y == -2)
        local back = L.Vector2ForLua.CreateVector2ForLua(v2:ToVector2())
        assert(back.x == 1.5 and back.y == -2 and not rawequal(back, v2))

        local z = L.Vector3ForLua.CreateVector3ForLua()
        assert(z.x == 0 and z.y == 0 and z.z == 0)
        local fromZero = L.Vector3ForLua.CreateVector3ForLua(z:ToVector3())
        assert(fromZero.x == 0 and fromZero.y == 0 and fromZero.z == 0)
        local v3 = L.Vector3ForLua.CreateVector3ForLua(1, 2, 3)
        v3.z = 30
        assert(L.Vector3ForLua.CreateVector3ForLua(v3:ToVector3()).z == 30)

        local v4 = L.Vector4ForLua.CreateVector4ForLua(1, 2, 3, 4)
        local v4b = L.Vector4ForLua.CreateVector4ForLua(v4:ToVector4())
        assert(v4b.x == 1 and v4b.y == 2 and v4b.z == 3 and v4b.w == 4)

        -- Quaternions keep the x, y, z, w order and need not be unit length.
        local q = L.QuaternionForLua.CreateQuaternionForLua(1, 2, 3, 4)
        local q2 = L.QuaternionForLua.CreateQuaternionForLua(q:ToQuaternion())
        assert(q2.x == 1 and q2.y == 2 and q2.z == 3 and q2.w == 4)

        -- Colours: three components give full alpha; nothing is clamped.
        local grey = L.ColorForLua.CreateColorForLua(0.5, 0.5, 0.5)
        assert(grey.r == 0.5 and grey.a == 1.0)
        local black = L.ColorForLua.CreateColorForLua()
        assert(black.r == 0 and black.g == 0 and black.b == 0 and black.a == 0, 'transparent black')
        local wild = L.ColorForLua.CreateColorForLua(1.5, -0.25, 2, 3)
        local wild2 = L.ColorForLua.CreateColorForLua(wild:ToColor())
        assert(wild2.r == 1.5 and wild2.g == -0.25 and wild2.b == 2 and wild2.a == 3)

        local c32 = L.Color32ForLua.CreateColor32ForLua(10, 20, 30)
        assert(c32.r == 10 and c32.g == 20 and c32.b == 30 and c32.a == 255)
        local raw = c32:ToColor32()
        assert(raw.r == 10 and raw.a == 255, 'the engine colour has the same fields')
        local c32b = L.Color32ForLua.CreateColor32ForLua(raw)
        assert(c32b.a == 255 and c32b.b == 30)
        local colour = grey:ToColor()
        assert(colour.r == 0.5 and colour.a == 1, tostring(colour) .. tostring(colour.r) .. " " .. tostring(colour.a))
        local vec = v3:ToVector3()
        assert(vec.x == 1 and vec.z == 30, tostring(vec.x) .. " " .. tostring(vec.z))
        local quat = q:ToQuaternion()
        assert(quat.x == 1 and quat.w == 4)
        assert(L.Color32ForLua.CreateColor32ForLua(1, 2, 3, 4).a == 4)
        assert(not pcall(L.Color32ForLua.CreateColor32ForLua, 256, 0, 0), 'a byte holds 0..255')

        -- The pair of colours, first and second in order.
        local c2 = L.Color2ForLua.CreateColor2ForLua(pair())
        assert(c2.ca.r == 1 and c2.ca.b == 0 and c2.cb.b == 1 and c2.cb.a == 0.5)
        local again = L.Color2ForLua.CreateColor2ForLua(c2:ToColor2())
        assert(again.ca.r == 1 and again.cb.b == 1 and again.cb.a == 0.5)
        assert(not rawequal(again.ca, c2.ca))

        -- Constructors without arguments.
        local made = L.Vector3ForLua()
        assert(made.x == 0)
        assert(L.Color2ForLua().ca == nil)
    )");
}

TEST_F(LuaValueWrappersTest, WrappersAreSharedByReference) {
    // Starting from (1, 2, 3), nudge makes x 2 on the native side and the script then sets y to
    // 20. Both writes land in one object, so readBack sees (2, 20, 3); a copy made at either
    // crossing would lose one of them.
    check(R"(
        local v = Client.Library.Vector3ForLua.CreateVector3ForLua(1, 2, 3)
        nudge(v)
        assert(v.x == 2, 'the operation saw the caller object')
        assert(rawequal(echo(v), v), 'the same object comes back')
        v.y = 20
        readBack(v)
    )");
    EXPECT_EQ(kept, glm::vec3(2, 20, 3));
}

TEST_F(LuaValueWrappersTest, ToColor2WithoutItsColoursIsALuaError) {
    const std::string err = errorOf("Client.Library.Color2ForLua.CreateColor2ForLua():ToColor2()");
    EXPECT_NE(err.find("ca or cb is null"), std::string::npos) << err;
    // Only ca is filled here, which shows that one missing colour is enough to fail.
    const std::string half = errorOf(R"(
        local c = Client.Library.Color2ForLua.CreateColor2ForLua()
        c.ca = Client.Library.ColorForLua.CreateColorForLua(1, 1, 1)
        c:ToColor2())");
    EXPECT_NE(half.find("ca or cb is null"), std::string::npos) << half;
}

TEST_F(LuaValueWrappersTest, ConversionsInCpp) {
    auto q = QuaternionForLua::CreateQuaternionForLua(0.1f, 0.2f, 0.3f, 0.9f);
    glm::quat g = q->ToQuaternion();
    // The factory takes x, y, z, w, whereas the glm constructor takes w first. Passing the
    // arguments straight through would give w = 0.1 here.
    EXPECT_FLOAT_EQ(g.w, 0.9f);
    EXPECT_FLOAT_EQ(g.x, 0.1f);
    auto c = ColorForLua::CreateColorForLua(engine::Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(c->ToColor(), engine::Color(0.1f, 0.2f, 0.3f, 0.4f));
    auto c2 = Color2ForLua::CreateColor2ForLua(Color2{engine::Color::white(), engine::Color(0.5f, 0.5f, 0.5f, 0.5f)});
    EXPECT_EQ(c2->ToColor2().ca, engine::Color::white());
    EXPECT_EQ(c2->ToColor2().cb, engine::Color(0.5f, 0.5f, 0.5f, 0.5f));
    auto c32 = Color32ForLua::CreateColor32ForLua(engine::Color32{1, 2, 3, 4});
    // The extra parentheses are needed: braces do not shield commas from the preprocessor, which
    // would otherwise split the value into several macro arguments.
    EXPECT_EQ(c32->ToColor32(), (engine::Color32{1, 2, 3, 4}));
    // The failure that a script sees as a Lua error is a std::logic_error for native callers.
    EXPECT_THROW(Color2ForLua::CreateColor2ForLua()->ToColor2(), std::logic_error);
}

// ---- the call counter ----

TEST_F(LuaValueWrappersTest, TheCounterKeepsOneLinePerNameInFirstReportOrder) {
    // Four reports of two names give two lines, "a;3" and "b;1", because a repeated name updates
    // its line in place. The name is not escaped, so 'x;y' becomes "x;y;1" and the count is what
    // follows the last semicolon.
    check(R"(
        local M = Client.Library.LuaCallCsCountManager.instance
        assert(M.clear == true, 'set at construction')
        M.clear = false
        M:AddCount('a') M:AddCount('b') M:AddCount('a') M:AddCount('a')
        local lines = M.luaCallCs
        assert(#lines == 2 and lines[1] == 'a;3' and lines[2] == 'b;1', table.concat(lines, ' '))
        M:AddCount('x;y') M:AddCount('A')
        lines = M.luaCallCs
        assert(lines[3] == 'x;y;1' and lines[4] == 'A;1', 'stored as they come; case counts')
    )");
    auto* counter = LuaCallCsCountManager::instance();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->sceneObject()->name(), "__LuaCallCsCountManager");
    tick();
    EXPECT_EQ(counter->luaCallCs.size(), 4u) << "clear unset: the counts accumulate";
    counter->AddCount("b");
    // Index 1 here is lines[2] in the script. The count goes on from the 1 reported by Lua, so
    // both sides feed the same counter.
    EXPECT_EQ(counter->luaCallCs[1], "b;2");
}

TEST_F(LuaValueWrappersTest, WithClearSetTheLinesEmptyOnTheNextFrame) {
    auto* counter = LuaCallCsCountManager::instance();
    tick(); // the component's first frame
    counter->AddCount("a");
    counter->AddCount("a");
    EXPECT_EQ(counter->luaCallCs, std::vector<std::string>{"a;2"});
    // clear still has its construction value of true, so this frame drops the lines together with
    // the counts behind them. That is why the next report of "a" gives "a;1" and not "a;3".
    tick();
    EXPECT_TRUE(counter->luaCallCs.empty());
    EXPECT_EQ(counter->CountOf("a"), 0);
    counter->AddCount("a");
    EXPECT_EQ(counter->luaCallCs, std::vector<std::string>{"a;1"});
}

TEST_F(LuaValueWrappersTest, ReplacingTheLinesFromLuaDoesNotBreakTheCounter) {
    // The counts are kept apart from the lines. After the script assigns an empty table, the next
    // report of 'b' goes from 1 to 2 and is appended as the first line, and 'a' follows as "a;2".
    // Line order therefore restarts with the replacement while the totals carry on, unlike a
    // clear, which resets both.
    check(R"(
        local M = Client.Library.LuaCallCsCountManager.instance
        M.clear = false
        M:AddCount('a') M:AddCount('b')
        M.luaCallCs = {}
        M:AddCount('b')
        local lines = M.luaCallCs
        assert(#lines == 1 and lines[1] == 'b;2', table.concat(lines, ' '))
        M:AddCount('a')
        lines = M.luaCallCs
        assert(#lines == 2 and lines[2] == 'a;2', table.concat(lines, ' '))
    )");
}

} // namespace
