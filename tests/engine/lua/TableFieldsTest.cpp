// Field reads of Lua tables as script records are read: the Lua library's
// conversions, __index and __len honoured, script errors raised with their
// messages, and the stack left as it was.
#include "engine/lua/Lua.h"

#include <gtest/gtest.h>

#include <vector>

using engine::lua::LuaError;
using engine::lua::LuaRef;
using engine::lua::LuaTable;
using engine::lua::State;

namespace {

class TableFields : public ::testing::Test {
protected:
    LuaTable table(const char* code) { return lua.run(code, "Fields")[0].asTable(); }
    int top() const { return lua_gettop(lua.luaState()); }
    State lua;
};

} // namespace

TEST_F(TableFields, ConversionsOfScalars) {
    LuaTable t = table(R"(return {int = 7, big = 9007199254740993, neg = -3, float = 2.0, frac = 1.5,
                                  numtext = "12", word = "abc", yes = true, no = false, tab = {}})");
    struct Case {
        const char* key;
        lua_Integer integer;
        bool truth;
        const char* text; // nullptr: no text
    };
    const Case cases[] = {
        {"int", 7, true, "7"},          {"big", 9007199254740993LL, true, "9007199254740993"},
        {"neg", -3, true, "-3"},        {"float", 2, true, "2.0"},
        {"frac", 0, true, "1.5"},    // no integer representation
        {"numtext", 12, true, "12"}, // a numeric string converts
        {"word", 0, true, "abc"},       {"yes", 0, true, nullptr},
        {"no", 0, false, nullptr},      {"tab", 0, true, nullptr},
        {"missing", 0, false, nullptr},
    };
    const int before = top();
    for (const Case& c : cases) {
        EXPECT_EQ(t.readInteger(c.key), c.integer) << c.key;
        EXPECT_EQ(t.readBoolean(c.key), c.truth) << c.key;
        const auto text = t.readText(c.key);
        if (c.text) EXPECT_EQ(text, std::optional<std::string>(c.text)) << c.key;
        else EXPECT_FALSE(text.has_value()) << c.key;
        EXPECT_EQ(top(), before) << c.key;
    }
    EXPECT_EQ(t.rawGet<std::string>("numtext"), "12"); // the field itself is not converted
}

TEST_F(TableFields, IndexMetamethodsAreHonouredAndTheirErrorsRaised) {
    LuaTable t = table(R"(
        reads = 0
        local Class = {__index = function(t, k)
            reads = reads + 1
            if k == 'IsCompleted' then return rawget(t, 'done') end
            if k == 'aniType' then return 9 end
            if k == 'broken' then error('no ' .. k) end
        end}
        return setmetatable({own = 4, done = false}, Class))");
    const int before = top();
    EXPECT_EQ(t.readInteger("aniType"), 9);
    EXPECT_FALSE(t.readBoolean("IsCompleted"));
    t.rawSet("done", true);
    EXPECT_TRUE(t.readBoolean("IsCompleted")); // nothing cached
    EXPECT_EQ(t.readInteger("own"), 4);        // a field of the table itself: no metamethod call
    EXPECT_EQ(lua.global<int>("reads"), 3);
    try {
        t.readInteger("broken");
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_EQ(e.message(), "Fields:7: no broken");
    }
    EXPECT_THROW(t.readText("broken"), LuaError);
    EXPECT_THROW(t.readBoolean("broken"), LuaError);
    std::vector<LuaRef> elements;
    EXPECT_THROW(t.readSequence("broken", elements), LuaError);
    EXPECT_EQ(top(), before);

    // A metatable without __index reads raw.
    LuaTable plain = table("return setmetatable({x = 1}, {__newindex = function() error('never') end})");
    EXPECT_EQ(plain.readInteger("x"), 1);
    EXPECT_EQ(plain.readInteger("y"), 0);
    // An __index table is followed too.
    LuaTable derived = table("return setmetatable({}, {__index = {x = 5}})");
    EXPECT_EQ(derived.readInteger("x"), 5);
}

TEST_F(TableFields, SequencesWithTheirElements) {
    LuaTable t = table(R"(
        local seq = {10, 'a', {}, nil, 50}
        local sized = setmetatable({}, {__len = function() return 3 end,
                                        __index = function(_, i) return i * 100 end})
        local badLen = setmetatable({}, {__len = function() error('bad length') end})
        return {seq = {1, 2, 3}, holes = seq, sized = sized, badLen = badLen, scalar = 4, empty = {}})");
    const int before = top();
    std::vector<LuaRef> elements{LuaRef()};
    LuaRef v = t.readSequence("seq", elements);
    ASSERT_TRUE(v.isTable());
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[2].toInteger(), 3);

    v = t.readSequence("sized", elements); // __len and __index decide
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].toInteger(), 100);
    EXPECT_EQ(elements[2].toInteger(), 300);

    v = t.readSequence("scalar", elements);
    EXPECT_EQ(v.toInteger(), 4);
    EXPECT_TRUE(elements.empty());
    v = t.readSequence("missing", elements);
    EXPECT_TRUE(v.isNil());
    EXPECT_TRUE(elements.empty());
    t.readSequence("empty", elements);
    EXPECT_TRUE(elements.empty());
    try {
        t.readSequence("badLen", elements);
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_EQ(e.message(), "Fields:5: bad length");
    }
    EXPECT_EQ(top(), before);
}
