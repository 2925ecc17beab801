// Bad message bytes and bad Lua values raise clear Lua errors, never crash,
// and leave nothing half-written.
#include "PbTestSupport.h"

#include "test3.pb.h"

namespace vesk::testing {
namespace {

// Feeds damaged wire bytes and unsuitable Lua values to pb.decode and pb.encode, and checks that
// what cannot be processed ends as a Lua error with the expected text. C++ hands binary data to
// the scripts as globals through setBytes, and run gives an empty string when a script passes, so
// any other result appears in the failure output. The 32-bit range test also goes the other way:
// Lua leaves its output in a global, and the generated C++ class parses it.
class PbMalformed : public PbLuaTest {};

TEST_F(PbMalformed, BadBytesRaiseErrors) {
    struct Case {
        const char* what;
        const char* type;
        // A std::string can hold zero bytes, but only when built with a length: the "field number
        // zero" case passes 2, because a plain literal starting with \x00 would become an empty
        // string.
        std::string bytes;
        // Only a fragment of the message has to be given, so some cases pin the exact offset and
        // others just the kind of error.
        const char* error;
    };
    // Each round wraps the previous bytes in tag 0x1a (field 3, length-delimited) and a length.
    // The first 64 rounds add two bytes each and reach 128 bytes; the other 136 need a two-byte
    // length and add three, which ends at 536 bytes.
    const std::string deep = [] {
        std::string s; // Tree.parent nested 200 deep, built inside out
        for (int i = 0; i < 200; ++i) {
            std::string inner = s;
            s = "\x1a";
            // From 128 bytes on, the length does not fit in one varint byte; the 0 added here is
            // then just a placeholder, which the branch below removes before it writes the real
            // length.
            s += static_cast<char>(inner.size() < 128 ? inner.size() : 0);
            if (inner.size() >= 128) {
                s.pop_back();
                size_t n = inner.size();
                // Seven bits go out per byte, lowest first, with the high bit set while more
                // follow: 128 becomes 0x80 0x01.
                while (n >= 128) {
                    s += static_cast<char>((n & 0x7f) | 0x80);
                    n >>= 7;
                }
                s += static_cast<char>(n);
            }
            s += inner;
        }
        return s;
    }();
    // Offsets in the expected texts count from 1 and from the start of the whole input, even
    // inside nested messages: in 22 02 28 96 the cut varint is byte 4. The case that follows it
    // with 01 shows that a value must end within its own message, although the next byte would
    // complete the varint. Literals such as "\x4a\x05" "ab" are split because a hex escape would
    // otherwise swallow the letters a to f.
    const Case cases[] = {
        {"truncated varint", "vesk.test3.Scalars", "\x28\x96", "truncated or invalid varint at offset 2"},
        {"truncated tag", "vesk.test3.Scalars", "\x28\x01\x96", "truncated or invalid varint at offset 3"},
        {"eleven-byte varint", "vesk.test3.Scalars", "\x28" + std::string(10, '\xff') + "\x01", "invalid varint"},
        {"wire type mismatch", "vesk.test3.Scalars", "\x2d\x01\x02\x03\x04", "wire type mismatch for field 'i32'"},
        {"string as varint", "vesk.test3.Scalars", "\x48\x01", "bytes expected for string, got varint"},
        {"length past the end", "vesk.test3.Scalars",
         "\x4a\x05"
         "ab",
         "length 5 past the end at offset 2"},
        {"huge length", "vesk.test3.Scalars", "\x4a\xff\xff\xff\xff\x0f", "past the end"},
        {"truncated fixed64", "vesk.test3.Scalars", "\x09\x01\x02\x03", "truncated fixed64 value at offset 2"},
        {"truncated fixed32", "vesk.test3.Scalars", "\x3d\x01", "truncated fixed32 value"},
        {"invalid wire type", "vesk.test3.Scalars", "\x0e", "invalid wire type 6 at offset 1"},
        {"field number zero", "vesk.test3.Scalars", std::string("\x00\x01", 2), "invalid field number 0"},
        {"stray end group", "vesk.test3.Scalars", "\x0c", "unexpected end group"},
        {"unterminated unknown group", "vesk.test3.Scalars", "\xa3\x01\x08\x01", "unterminated group"},
        {"mismatched group end", "vesk.test3.Scalars", "\xa3\x01\xac\x01", "unexpected end group"},
        {"unknown field cut", "vesk.test3.Scalars", "\xa2\x01\x09", "past the end"},
        {"nested truncation", "vesk.test3.Tree", "\x22\x02\x28\x96", "truncated or invalid varint at offset 4"},
        {"nested varint ending past its message", "vesk.test3.Tree",
         "\x22\x02\x28\x96\x01\x0a\x08"
         "abcdefgh",
         "truncated or invalid varint at offset 4"},
        {"nested length beyond parent", "vesk.test3.Tree",
         "\x22\x02\x4a\x05"
         "abcde",
         "length 5 past the end at offset 4"},
        {"packed element cut", "vesk.test3.Repeats", "\x0a\x02\x01\x96", "truncated or invalid varint at offset 4"},
        {"second message element cut", "vesk.test3.Repeats", "\x3a\x02\x08\x01\x3a\x05\x08",
         "length 5 past the end at offset 6 (1 bytes left)"},
        {"two-byte length cut", "vesk.test3.Scalars", "\x4a\x80", "truncated or invalid varint at offset 2"},
        {"packed fixed cut", "vesk.test3.Repeats", "\x22\x03\x01\x02\x03", "truncated fixed32"},
        {"map entry bad wire", "vesk.test3.Maps", "\x0a\x02\x0d\x01", "wire type mismatch for field 'key'"},
        {"map as varint", "vesk.test3.Maps", "\x08\x01", "wire type mismatch for field 'counts'"},
        {"deep nesting", "vesk.test3.Tree", deep, "nesting too deep"},
        {"proto2 group cut", "vesk.test2.Person", "\x3b\x40\x01", "unterminated group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Passing the bytes as globals keeps the script text the same for each case and needs no
        // Lua escaping.
        setBytes("BAD", c.bytes);
        setBytes("TYPE", c.type);
        setBytes("WANT", c.error);
        EXPECT_EQ(run("fails(WANT, pb.decode, TYPE, BAD)"), "");
    }
    // The decoder still works afterwards.
    EXPECT_EQ(run("eq(pb.decode('vesk.common.Point', '\\8\\1').x, 1)"), "");
}

// Random damage to real messages: decode either succeeds or raises, under ASan too.
TEST_F(PbMalformed, DamagedMessagesNeverCrash) {
    vesk::test3::Tree t;
    t.set_name("root");
    for (int i = 0; i < 4; ++i) {
        auto* c = t.add_children();
        c->set_name("child");
        // The negative values of the later children take ten varint bytes, which gives the damage
        // below long varints to hit beside strings, doubles and nested lengths.
        c->mutable_data()->set_i64(-i);
        c->mutable_data()->set_s("text");
        c->mutable_data()->set_d(1.5);
    }
    t.mutable_parent()->mutable_data()->set_by("bytes");
    setBytes("GOOD", t.SerializeAsString());
    // The fixed seed makes the damage repeatable with the same Lua library. Each round overwrites
    // one to four bytes, and about a third are then cut at a random length, possibly to nothing.
    // Both counters must end above zero, or the rounds would have exercised only one outcome. The
    // last loop decodes each prefix, from the empty string to the whole message, and ignores the
    // results: finishing is the check.
    EXPECT_EQ(run(R"(
        math.randomseed(7)
        local good = GOOD
        local ok, bad = 0, 0
        for round = 1, 3000 do
          local b = {good:byte(1, -1)}
          for k = 1, math.random(1, 4) do b[math.random(1, #b)] = math.random(0, 255) end
          local s = string.char(table.unpack(b))
          if math.random() < 0.3 then s = s:sub(1, math.random(0, #s)) end
          local fine, err = pcall(pb.decode, 'vesk.test3.Tree', s)
          if fine then ok = ok + 1 else bad = bad + 1; assert(tostring(err):find('pb.decode', 1, true), err) end
        end
        assert(ok > 0 and bad > 0, ok .. ' / ' .. bad)
        for i = 0, #good do pcall(pb.decode, 'vesk.test3.Tree', good:sub(1, i)) end
    )"),
              "");
}

TEST_F(PbMalformed, WrongLuaValuesRaiseErrors) {
    // For a repeated field, a bad element is reported under the field's own name, while a bad map
    // entry is reported as 'key' or 'value'. The table that is its own parent has no end, so only
    // the depth limit stops the encoder. The accepted conversions are compared after decoding, so
    // the order of fields in the bytes does not matter.
    EXPECT_EQ(run(R"(
        local S = 'vesk.test3.Scalars'
        fails("integer expected for field 'i32', got string", pb.encode, S, {i32 = 'abc'})
        fails("(int32 field of .vesk.test3.Scalars", pb.encode, S, {i32 = 'abc'})
        fails('integer expected', pb.encode, S, {i32 = 1.5})
        fails('out of range', pb.encode, S, {i32 = 1 << 40})
        fails('out of range', pb.encode, S, {u32 = -(1 << 31) - 1})
        fails('number expected', pb.encode, S, {d = 'x'})
        fails('boolean expected', pb.encode, S, {b = 'yes'})
        fails('string expected', pb.encode, S, {s = {}})
        fails("unknown value 'NOPE' of enum .vesk.common.Color", pb.encode, S, {color = 'NOPE'})
        fails('enum name or integer expected', pb.encode, S, {color = true})
        fails("table expected for field 'pts'", pb.encode, 'vesk.test3.Repeats', {pts = 5})
        fails("table expected for field 'pts'", pb.encode, 'vesk.test3.Repeats', {pts = {5}})
        fails("integer expected for field 'i32'", pb.encode, 'vesk.test3.Repeats', {i32 = {1, 'x'}})
        fails("integer expected for field 'value'", pb.encode, 'vesk.test3.Maps', {counts = {a = 'x'}})
        fails("string expected for field 'key'", pb.encode, 'vesk.test3.Maps', {counts = {[true] = 1}})
        local loop = {name = 'a'}
        loop.parent = loop
        fails('nesting too deep', pb.encode, 'vesk.test3.Tree', loop)
        -- accepted conversions: integral floats, numeric strings; a number is no string
        eq(pb.decode(S, pb.encode(S, {i32 = 3.0, u32 = '7', b = 1})), pb.decode(S, pb.encode(S, {i32 = 3, u32 = 7, b = true})))
        fails("string expected for field 's', got number", pb.encode, S, {s = 12})
        -- keys that are not fields are ignored
        eq(pb.encode('vesk.common.Point', {x = 1, z = 5, [1] = 2}), '\8\1')
    )"),
              "");
}

// 32-bit fields take the values of their own kind; nothing wraps on the way to the server.
TEST_F(PbMalformed, ThirtyTwoBitFieldsCheckTheirOwnRange) {
    // The rejected values sit just outside each range where possible: 2147483648 is one more than
    // an int32 holds, and 4294967296 one more than a uint32. Enums follow the int32 range. The
    // same check must reach array elements, map keys and map values. OUT then holds the limits
    // themselves, which have to pass.
    EXPECT_EQ(run(R"(
        local S = 'vesk.test3.Scalars'
        local bad = {
          {'i32', 3000000000}, {'i32', 2147483648}, {'i32', -2147483649}, {'i32', '#0xFFFFFFFF'},
          {'u32', -1}, {'u32', 4294967296},
          {'fx32', -5}, {'fx32', 4294967296},
          {'si32', 2147483648}, {'si32', -2147483649},
          {'sfx32', 2147483648}, {'sfx32', -2147483649},
          {'color', 2147483648}, {'color', -2147483649},
        }
        for _, c in ipairs(bad) do
          fails("out of range for field '" .. c[1] .. "'", pb.encode, S, {[c[1]] = c[2]})
        end
        fails("out of range for field 'i32'", pb.encode, 'vesk.test3.Repeats', {i32 = {1, 2147483648}})
        fails("out of range for field 'fx32'", pb.encode, 'vesk.test3.Repeats', {fx32 = {-1}})
        fails("out of range for field 'value'", pb.encode, 'vesk.test3.Maps', {counts = {a = 2147483648}})
        fails("out of range for field 'key'", pb.encode, 'vesk.test3.Maps', {points = {[2147483648] = {}}})
        OUT = pb.encode(S, {i32 = -2147483648, u32 = 4294967295, fx32 = 4294967295, si32 = 2147483647,
                            sfx32 = -2147483648, color = -3})
    )"),
              "");
    vesk::test3::Scalars got;
    // Parsing with the generated class checks the bytes independently of pb.decode, which could
    // share a mistake with the encoder.
    ASSERT_TRUE(got.ParseFromString(getBytes("OUT")));
    EXPECT_EQ(got.i32(), INT32_MIN);
    EXPECT_EQ(got.u32(), UINT32_MAX);
    EXPECT_EQ(got.fx32(), UINT32_MAX);
    EXPECT_EQ(got.si32(), INT32_MAX);
    EXPECT_EQ(got.sfx32(), INT32_MIN);
    EXPECT_EQ(got.color(), vesk::common::DARK);
}

TEST_F(PbMalformed, FailedEncodeLeavesBufferUnchanged) {
    // The buffer starts with content so that leftovers of the failed message would show after
    // 'keep'. A later encode into it appends and returns the same buffer object. In the big
    // message, the length 3000000 needs four varint bytes, since three hold only up to 2097151;
    // with the one-byte tag that makes the 5 extra bytes.
    EXPECT_EQ(run(R"(
        local buffer = require 'pb.buffer'
        local b = buffer.new('keep')
        fails('integer expected', pb.encode, 'vesk.common.Point', {x = 1, y = 'bad'}, b)
        eq(b:result(), 'keep')
        pb.encode('vesk.common.Point', {x = 1}, b)
        eq(b:result(), 'keep\8\1')
        assert(rawequal(pb.encode('vesk.common.Point', {}, b), b))
        -- a big message after a failed one: the scratch buffer is free again
        local big = pb.encode('vesk.test3.Scalars', {s = string.rep('x', 3000000)})
        eq(#big, 3000000 + 5)
    )"),
              "");
}

} // namespace
} // namespace vesk::testing
