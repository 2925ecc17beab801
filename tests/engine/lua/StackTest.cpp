// Push and get of plain values: Lua scripts hand values to bound functions and
// check what comes back.
#include "engine/lua/Lua.h"
#include "support/engine/LuaScripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>

using engine::lua::LuaError;
using engine::lua::LuaRef;
using engine::lua::LuaTable;
using engine::lua::State;

namespace {
using vesk::testing::luaCheck;
using vesk::testing::luaCheckError;

// The value 1000 leaves a gap after One, so a conversion that counted positions instead of using
// the values would be noticed.
enum class Kind { Zero = 0, One = 1, Big = 1000 };

} // namespace

// Most functions here return their argument unchanged, so one call tests reading and pushing
// together. flag negates instead, so that a true result for nil shows that nil was read as false.
TEST(LuaStack, NumbersKeepTheirKindAndRange) {
    State lua;
    lua.function("i64", [](std::int64_t v) { return v; });
    // Lua integers are signed 64-bit, so there is no range check to make here: -1 comes in as
    // 2^64-1 and goes back out as -1. Narrower types such as u8 do reject -1.
    lua.function("u64", [](std::uint64_t v) { return v; });
    lua.function("i32", [](std::int32_t v) { return v; });
    lua.function("u8", [](std::uint8_t v) { return v; });
    lua.function("f32", [](float v) { return v; });
    lua.function("f64", [](double v) { return v; });
    lua.function("flag", [](bool v) { return !v; });
    luaCheck(lua, R"(
        assert(math.type(i64(5)) == 'integer')
        assert(i64(math.maxinteger) == math.maxinteger)
        assert(i64(math.mininteger) == math.mininteger)
        assert(i64(7.0) == 7 and math.type(i64(7.0)) == 'integer')
        assert(u64(-1) == -1)                      -- bit pattern of 2^64-1
        assert(i32(2147483647) == 2147483647)
        assert(u8(255) == 255)
        assert(f32(0.5) == 0.5 and math.type(f32(2)) == 'float')
        assert(f64(1e300) == 1e300)
        assert(flag(false) == true and flag(true) == false and flag(nil) == true)
    )");
    // One above the largest 32-bit value, 2147483647, which passed above. The value is refused and
    // not wrapped round to a negative number.
    luaCheckError(lua, "i32(2147483648)", "bad argument #1 to 'i32' (integer 2147483648 out of range)");
    luaCheckError(lua, "u8(-1)", "out of range");
    // A float is accepted for an integer only when it has no fraction: 7.0 became 7, but 1.5 is
    // neither rounded nor cut.
    luaCheckError(lua, "i64(1.5)", "number has no integer representation");
    luaCheck(lua, "assert(i64('12') == 12 and f64('0.5') == 0.5)"); // numeric strings, as in the Lua library
    luaCheckError(lua, "i64('twelve')", "number expected, got string");
    luaCheckError(lua, "f64({})", "number expected, got table");
    luaCheckError(lua, "f64()", "number expected, got no value");
    // Booleans are strict about other types: Lua itself would count 1 as true, but only a boolean
    // or nil is accepted.
    luaCheckError(lua, "flag(1)", "boolean expected, got number");
}

TEST(LuaStack, SixtyFourBitValuesRoundTripFromCpp) {
    State lua;
    lua.setGlobal("big", std::numeric_limits<std::int64_t>::max());
    lua.setGlobal("small", std::numeric_limits<std::int64_t>::min());
    // Does not fit a signed Lua integer, so it is stored as the bit pattern of -1. Reading it back
    // as uint64_t restores the full value.
    lua.setGlobal("ubig", std::numeric_limits<std::uint64_t>::max());
    luaCheck(lua, "assert(big == math.maxinteger and small == math.mininteger and ubig == -1)");
    EXPECT_EQ(lua.global<std::uint64_t>("ubig"), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(lua.global<std::int64_t>("small"), std::numeric_limits<std::int64_t>::min());
}

TEST(LuaStack, StringsAndBytes) {
    State lua;
    lua.function("upper", [](const std::string& s) {
        std::string out = s;
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes above 127 have where char is signed.
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return out;
    });
    // Gives the length in bytes and does not stop at a zero: 'a\0b' counts 3.
    lua.function("length", [](std::string_view s) { return s.size(); });
    // A vector of bytes travels as a Lua string, unlike other vectors, which are tables.
    lua.function("reverse", [](std::vector<std::uint8_t> b) {
        std::reverse(b.begin(), b.end());
        return b;
    });
    // An empty optional is pushed as nil. The three bytes cover a zero, the highest value and a
    // newline, and come out as '\0\255\n'.
    lua.function("maybeBytes", [](bool give) -> std::optional<std::vector<std::uint8_t>> {
        if (!give) return std::nullopt;
        return std::vector<std::uint8_t>{0, 255, 10};
    });
    luaCheck(lua, R"(
        assert(upper('abc') == 'ABC')
        assert(upper(12) == '12')                -- numbers read as text
        assert(length('a\0b') == 3)
        assert(length('中文') == 6)              -- UTF-8 bytes
        assert(reverse('\1\2\0\255') == '\255\0\2\1')
        assert(maybeBytes(false) == nil)
        assert(maybeBytes(true) == '\0\255\n')
    )");
    // Byte vectors take only real strings, whereas a std::string parameter also reads a number as
    // text, as upper(12) showed.
    luaCheckError(lua, "reverse(5)", "string expected, got number");
    luaCheckError(lua, "upper(true)", "string expected, got boolean");
}

TEST(LuaStack, OptionalsArraysAndMaps) {
    State lua;
    // A missing argument and an explicit nil both give an empty optional, so trailing optionals
    // can be left out of a call.
    lua.function("describe", [](std::optional<int> v) { return v ? std::to_string(*v) : std::string("none"); });
    lua.function("sum", [](const std::vector<int>& v) {
        int s = 0;
        for (int x : v) s += x;
        return s;
    });
    // Vector index 0 becomes table index 1, so range(3) has 'item0' at r[1] and 'item2' at r[3].
    lua.function("range", [](int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back("item" + std::to_string(i));
        return out;
    });
    // std::map iterates in key order, which makes the result fixed although Lua's own table order
    // is not.
    lua.function("keys", [](const std::map<std::string, int>& m) {
        std::string out;
        for (const auto& [k, v] : m) out += k + "=" + std::to_string(v) + ";";
        return out;
    });
    lua.function("counts", [] { return std::unordered_map<std::string, double>{{"a", 1.5}, {"b", 2}}; });
    // With optional elements a nil becomes an empty slot. For {1, nil, 3} the conversion must go
    // on past the hole to reach 3, giving '1_3'.
    lua.function("holes", [](const std::vector<std::optional<int>>& v) {
        std::string out;
        for (const auto& x : v) out += x ? std::to_string(*x) : std::string("_");
        return out;
    });
    luaCheck(lua, R"(
        assert(describe() == 'none' and describe(nil) == 'none' and describe(4) == '4')
        assert(sum({1, 2, 3, 4}) == 10 and sum({}) == 0)
        local r = range(3)
        assert(#r == 3 and r[1] == 'item0' and r[3] == 'item2')
        assert(keys({b = 2, a = 1}) == 'a=1;b=2;')
        local c = counts()
        assert(c.a == 1.5 and c.b == 2)
        assert(holes({1, nil, 3}) == '1_3')
    )");
    // The element number in the message counts from 1, as in Lua: 'x' is element 2.
    luaCheckError(lua, "sum({1, 'x'})", "bad argument #1 to 'sum' (element [2]: number expected, got string)");
    luaCheckError(lua, "sum(3)", "table expected, got number");
    // Array entries have integer keys, and these are refused instead of being turned into the
    // strings '1' and '2'.
    luaCheckError(lua, "keys({1, 2})", "string key expected, got number");
    luaCheckError(lua, "keys({a = 'x'})", "field 'a': number expected, got string");
}

TEST(LuaStack, EnumsTravelAsNumbers) {
    State lua;
    // The dotted name creates nested tables, so scripts reach the values as Game.Kind.Big.
    lua.enumeration<Kind>("Game.Kind", {{"Zero", Kind::Zero}, {"One", Kind::One}, {"Big", Kind::Big}});
    // Takes the place of Lua's own global next in this state. A plain number works as the
    // argument: 1 is read as One, which is not Zero, so the result is Big, or 1000.
    lua.function("next", [](Kind k) { return k == Kind::Zero ? Kind::One : Kind::Big; });
    luaCheck(lua, R"(
        assert(Game.Kind.Big == 1000 and math.type(Game.Kind.One) == 'integer')
        assert(next(Game.Kind.Zero) == Game.Kind.One)
        assert(next(1) == 1000)
    )");
    EXPECT_EQ(lua.run("return Game.Kind.Big")[0].as<Kind>(), Kind::Big);
}

TEST(LuaStack, AnyValueAsLuaRefWithLenientReads) {
    State lua;
    // Declared after the state, so it is destroyed first and lets go of its Lua value while the
    // state is still open.
    LuaRef kept;
    lua.function("keep", [&](LuaRef v) { kept = std::move(v); });
    lua.function("give", [&] { return kept; });
    lua.run("keep({tag = 'kept table'})");
    // After the script ends only kept refers to the table, so its survival shows that a LuaRef
    // protects its value from collection.
    lua.fullGc();
    EXPECT_TRUE(kept.isTable());
    EXPECT_EQ(kept.asTable().get<std::string>("tag"), "kept table");
    luaCheck(lua, "assert(give().tag == 'kept table')");

    // The to... readers do not throw on a value of another kind: they return a fallback or an
    // empty optional. as<T>() is the strict counterpart and throws ConversionError.
    auto r = lua.run("return 42, 2.5, '17', 'text', nil, false, {}");
    EXPECT_EQ(r[0].toInteger(), 42);
    EXPECT_EQ(r[1].toInteger(), 0); // no integer representation
    EXPECT_EQ(r[1].toNumber(), 2.5);
    EXPECT_EQ(r[2].toInteger(), 17);
    // The argument is the fallback for a value that cannot be read as an integer; without one the
    // result is 0, as for 2.5 above.
    EXPECT_EQ(r[3].toInteger(-1), -1);
    EXPECT_EQ(r[0].toText(), "42");
    EXPECT_EQ(r[3].toText(), "text");
    EXPECT_EQ(r[4].toText(), std::nullopt);
    EXPECT_EQ(r[6].toText(), std::nullopt);
    EXPECT_FALSE(r[4].toBoolean());
    EXPECT_FALSE(r[5].toBoolean());
    // Follows Lua's truth rule, where only nil and false are false, so even an empty table is
    // true. This is looser than a bool parameter of a bound function.
    EXPECT_TRUE(r[6].toBoolean());
    EXPECT_EQ(r[1].toString(), "2.5");
    // toString always has text to give, even for nil, where toText returned an empty optional.
    EXPECT_EQ(r[4].toString(), "nil");
    EXPECT_THROW(r[3].as<int>(), engine::lua::ConversionError);
    EXPECT_EQ(r[4].as<std::optional<int>>(), std::nullopt);
    EXPECT_TRUE(r[6] == r[6]);
    // Tables compare by identity and not by content, so two empty tables are different.
    EXPECT_FALSE(r[6] == lua.run("return {}")[0]);
}
