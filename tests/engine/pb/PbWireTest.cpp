// "pb.buffer", "pb.slice", "pb.conv" and "pb.io".
#include "PbTestSupport.h"

#include "engine/pb/Wire.h"

#include "support/engine/EngineFixture.h"
#include "test3.pb.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vesk::testing {
namespace {

// The base constructor has already preloaded the modules when this one requires them, so the
// chunks below can use buffer, slice and conv as globals without requiring them again.
class PbWire : public PbLuaTest {
protected:
    PbWire() {
        EXPECT_EQ(run("buffer = require 'pb.buffer'; slice = require 'pb.slice'; conv = require 'pb.conv'"), "");
    }
};

// Every letter, written then read back, with the bytes the wire format fixes.
// Varints of every length, read from inputs that end right after them or
// inside them; a truncated input never reads the byte that would follow it.
TEST(PbWireVarint, ReadsEveryLengthAndStopsAtTheEnd) {
    // Bytes and available differ on purpose: the bytes beyond the input are really in memory. For
    // 80 01 with one byte available, a reader that ignored the end would return 128 instead of
    // failing.
    struct Case {
        const char* what;
        std::string bytes; // the bytes in memory
        size_t available;  // how many of them belong to the input
        bool ok;
        uint64_t value;
        size_t used;
    };
    // Each byte gives seven bits, lowest group first, and its top bit says that another follows.
    // AC 02 is therefore 0x2C + (2 << 7) = 44 + 256 = 300, and 128 is the first value to need a
    // second byte.
    const Case cases[] = {
        {"one byte", "\x05", 1, true, 5, 1},
        {"one byte, the largest", "\x7f", 1, true, 127, 1},
        {"two bytes", "\xac\x02", 2, true, 300, 2},
        {"two bytes, the smallest", "\x80\x01", 2, true, 128, 2},
        {"two bytes, the largest", "\xff\x7f", 2, true, 16383, 2},
        {"two bytes with more input after", "\xac\x02\x05", 3, true, 300, 2},
        {"second byte beyond the end", "\x80\x01", 1, false, 0, 0},
        {"three bytes", std::string("\x80\x80\x01", 3), 3, true, 16384, 3},
        {"third byte beyond the end", std::string("\x80\x80\x01", 3), 2, false, 0, 0},
        {"ten bytes: all bits set", std::string(9, '\xff') + "\x01", 10, true, ~uint64_t{0}, 10},
        {"ten bytes, tenth beyond the end", std::string(9, '\xff') + "\x01", 9, false, 0, 0},
        {"eleven bytes", std::string(10, '\xff') + "\x01", 11, false, 0, 0},
        {"empty input", "\x05", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t v = 0;
        const char* p = c.bytes.data();
        // The result points just past the varint, or is null when the input ends inside it or the
        // varint runs beyond ten bytes.
        const char* q = engine::pb::readVarint(p, p + c.available, &v);
        ASSERT_EQ(q != nullptr, c.ok);
        // After a failure neither the value nor the length is checked, so a case with ok false
        // carries zeros there.
        if (!c.ok) continue;
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(static_cast<size_t>(q - p), c.used);
    }
    // With ten bytes at hand (here followed by more) a varint is read
    // without end checks: it ends where its last byte is, ten bytes at most.
    struct Ten {
        // Holds the varint alone; the loop adds the bytes that must follow it.
        std::string bytes;
        bool ok;
        uint64_t value;
        size_t used;
    };
    // The values sit at the edges of the lengths: four bytes carry 28 bits, so FF FF FF 7F is 2^28
    // - 1 = 268435455. Nine bytes carry 63 bits, which leaves the tenth only bit 63: nine times 80
    // and then 01 is 2^63. Ten bytes that all have the top bit set are refused.
    const Ten tens[] = {
        {"\x05", true, 5, 1},
        {"\xac\x02", true, 300, 2},
        {std::string("\x80\x80\x01", 3), true, 16384, 3},
        {"\xff\xff\xff\x7f", true, 268435455ULL, 4},
        {"\x80\xe4\x97\xd0\x12", true, 5000000000ULL, 5},
        {std::string(5, '\xff') + "\x7f", true, 4398046511103ULL, 6},
        {std::string(6, '\x80') + "\x01", true, 4398046511104ULL, 7},
        {std::string(7, '\xff') + "\x7f", true, 72057594037927935ULL, 8},
        {std::string(8, '\x80') + "\x01", true, 72057594037927936ULL, 9},
        {std::string(8, '\xff') + "\x7f", true, 9223372036854775807ULL, 9},
        {std::string(9, '\x80') + "\x01", true, 9223372036854775808ULL, 10},
        {std::string(9, '\xff') + "\x01", true, ~uint64_t{0}, 10},
        {std::string(9, '\xff') + "\x7f", true, ~uint64_t{0}, 10}, // the tenth byte's bits above bit 63 dropped
        {std::string(10, '\xff') + "\x01", false, 0, 0},
        {std::string(10, '\x80') + "\x00", false, 0, 0},
    };
    for (const Ten& t : tens) {
        SCOPED_TRACE(t.used);
        // readVarintTen takes no end pointer, so its caller must guarantee ten readable bytes. The
        // sixteen added bytes give that even to the one-byte case, and the used count shows that
        // they are not taken as part of the varint.
        const std::string padded = t.bytes + std::string(16, '\x01');
        uint64_t v = 0;
        const char* q = engine::pb::readVarintTen(padded.data(), &v);
        ASSERT_EQ(q != nullptr, t.ok);
        if (!t.ok) continue;
        EXPECT_EQ(v, t.value);
        EXPECT_EQ(static_cast<size_t>(q - padded.data()), t.used);
    }
}

// Checks each letter in both directions: the exact bytes after pack, then the value from unpack,
// with nothing left over. A negative 'i' is sign-extended to 64 bits and takes ten bytes, while
// 'j' is zigzag, so -1 becomes 1 and -2147483648 becomes 4294967295. Fixed-width letters are
// little-endian. 'c' writes no length, so reading it needs the count 2. Lua integers are signed,
// so the largest 'U' value comes back as -1. The rawequal check holds pack to returning the buffer
// itself, which chained calls depend on.
TEST_F(PbWire, BufferLettersMatchTheWireFormat) {
    EXPECT_EQ(run(R"(
        local cases = {
          {'v', 300, 'AC 02'},
          {'v', -1, 'FF FF FF FF FF FF FF FF FF 01'},
          {'d', 0x01020304, '04 03 02 01'},
          {'q', '#0x0102030405060708', '08 07 06 05 04 03 02 01'},
          {'s', 'ab', '02 61 62'},
          {'c', 'ab', '61 62'},
          {'b', true, '01'},
          {'b', false, '00'},
          {'f', 1.5, '00 00 C0 3F'},
          {'F', -2.0, '00 00 00 00 00 00 00 C0'},
          {'i', -1, 'FF FF FF FF FF FF FF FF FF 01'},
          {'i', 2147483647, 'FF FF FF FF 07'},
          {'j', -1, '01'},
          {'j', -2147483648, 'FF FF FF FF 0F'},
          {'u', 0xFFFFFFFF, 'FF FF FF FF 0F'},
          {'u', 0, '00'},
          {'x', 0xFFFFFFFF, 'FF FF FF FF'},
          {'y', -2, 'FE FF FF FF'},
          {'I', math.mininteger, '80 80 80 80 80 80 80 80 80 01'},
          {'J', math.mininteger, 'FF FF FF FF FF FF FF FF FF 01'},
          {'U', '#18446744073709551615', 'FF FF FF FF FF FF FF FF FF 01'},
          {'X', -1, 'FF FF FF FF FF FF FF FF'},
          {'Y', math.mininteger, '00 00 00 00 00 00 00 80'},
        }
        local want = {c = 'ab', U = -1, u = 4294967295, i = -1, d = 0x01020304, q = 0x0102030405060708}
        for _, c in ipairs(cases) do
          local letter, value, hex = c[1], c[2], c[3]
          local b = buffer.new()
          assert(rawequal(b:pack(letter, value), b))
          eq(b:tohex(), hex, letter .. ' ' .. tostring(value))
          local s = slice.new(b:result())
          local back = letter == 'c' and s:unpack('c', 2) or s:unpack(letter)
          local expect = value
          if letter == 'U' then expect = -1 end
          if letter == 'q' then expect = 0x0102030405060708 end
          eq(back, expect, 'read back ' .. letter .. ' ' .. tostring(value))
          eq(#s, 0, 'all consumed ' .. letter)
        end
    )"),
              "");
}

// Each parenthesis pair becomes a length prefix around what it encloses. The 200-byte string takes
// 202 bytes with its own two-byte length; the inner group adds two more for its length and one for
// 0x12, hence the 205 bytes seen after the first enter(). leave(2) returns to level 1 just behind
// the whole group, where 0x18 is next. With '#' and offset 1, the three bytes 08 96 01 after 0A
// get the length 03 in front of them. A deleted buffer is empty and can be packed into again.
TEST_F(PbWire, BufferNestingInsertionAndRanges) {
    EXPECT_EQ(run(R"(
        local b = buffer.new()
        b:pack('v(v(s))v', 0x0A, 0x12, string.rep('x', 200), 0x18)
        local s = slice.new(b:result())
        eq(s:unpack('v'), 0x0A)
        s:enter()
        eq(s:level(), 2)
        eq(#s, 205)
        eq(s:unpack('v'), 0x12)
        s:enter()
        eq(s:unpack('s'), string.rep('x', 200))
        eq(select(2, s:leave(2)), 1)
        eq(s:unpack('v'), 0x18)

        -- '#': a length inserted after the first n bytes, counting what follows
        local m = buffer.new('\10')
        m:pack('vv', 8, 150)
        m:pack('#', 1)
        eq(m:tohex(), '0A 03 08 96 01')
        eq(#m, 5)
        eq(m:result(2, 3), '\3\8')
        eq(m:result(-2), '\150\1')
        eq(m:tohex(1, 2), '0A 03')
        eq(m:result(4, 2), '')
        eq(buffer.new('a', 'bc', m):result(), 'abc\10\3\8\150\1')
        assert(tostring(m):find('pb.Buffer', 1, true))
        m:reset('x', 'y')
        eq(m:result(), 'xy')
        m:reset()
        eq(#m, 0)
        m:pack('s', 'z')
        m:delete()
        eq(#m, 0)
        m:pack('v', 1)
        eq(m:result(), '\1')
        eq(buffer.new():pack('s', buffer.new('ab')):result(), '\2ab', 'a buffer as bytes')
    )"),
              "");
}

// A pack call is all or nothing, even when values before the bad one were already written. Cutting
// the buffer back to its old length is not enough for 'v#i': after 5 is written and the length
// inserted behind the first byte, it holds 61 03 62 63 05, and its first three bytes are no longer
// 'abc'. The bytes that were moved have to go back as well.
TEST_F(PbWire, FailedPackLeavesBufferAsItWas) {
    EXPECT_EQ(run(R"(
        local b = buffer.new('abc')
        fails('integer expected', b.pack, b, 'vvv', 1, 2, 'x')
        eq(b:result(), 'abc')
        fails("unmatched '('", b.pack, b, 'v(v', 1, 2)
        eq(b:result(), 'abc')
        fails("unmatched ')'", b.pack, b, ')')
        fails('offset 4 out of range', b.pack, b, '#', 4)
        fails("invalid format letter 'z'", b.pack, b, 'vz', 1)
        fails('out of 32-bit range', b.pack, b, 'v#i', 5, 1, 1 << 33)
        eq(b:result(), 'abc', 'an insertion before the failure is undone too')
        fails("missing value #2 for 'v'", b.pack, b, 'vv', 1)
        eq(b:tohex(), '61 62 63')
    )"),
              "");
}

// Start 3 and end -3 in a ten-byte string select bytes 3 to 8. Positions have different bases: '*'
// and enter(2, 3) count from the start of the view, result(2, 2) counts from the current position,
// and level() reports places in the whole string. With the view at 'DEF', level(1) gives 2 + 4 = 6
// as the position, result(2, 2) gives 'E', and enter(2, 3) still gives 'BC'. A failed read or a
// refused leave changes nothing. The nested groups at the end make 31 levels, counting the first.
TEST_F(PbWire, SliceViewsAndPositions) {
    EXPECT_EQ(run(R"(
        local s = slice.new('xxABCDEFyy', 3, -3)
        eq(#s, 6)
        eq(s:result(), 'ABCDEF')
        eq(s:unpack('@'), 1)
        eq(s:unpack('c@', 2), 'AB')
        eq(select(2, s:unpack('c@', 2)), 5)
        s:unpack('*', 2)
        eq(s:unpack('c', 1), 'B')
        s:unpack('+', 2)
        eq(s:unpack('c', 1), 'E')
        s:unpack('+', -2)
        eq(s:result(), 'DEF')
        eq(s:result(2, 2), 'E')
        eq({s:level(1)}, {6, 3, 8}, 'position, start and end in the string')
        s:enter(2, 3)
        eq(s:level(), 2)
        eq(s:result(), 'BC')
        eq({s:level(-1)}, {4, 4, 5})
        eq(s:level(5), nil)
        s:leave()
        eq(s:result(), 'DEF')
        fails('past the end at position 4', s.unpack, s, 'c', 4)
        eq(s:result(), 'DEF', 'a failed read moves nothing')
        fails('position 9 out of the view', s.unpack, s, '*', 9)
        fails('truncated or invalid varint', slice.new('\128').unpack, slice.new('\128'), 'v')
        fails('length 5 past the end', slice.new('\5ab').unpack, slice.new('\5ab'), 's')
        fails('past the end', slice.new('abc').unpack, slice.new('abc'), 'd')
        fails("invalid format letter '!'", s.unpack, s, '!')
        local e = slice.new('\3abcX')
        e:enter()
        eq(e:result(), 'abc')
        eq(select(2, e:leave()), 1)
        eq(e:result(), 'X')
        fails('length 9 past the end', e.enter, slice.new('\9ab'))
        assert(tostring(e):find('pb.Slice', 1, true))
        e:reset('new')
        eq(e:result(), 'new')
        e:reset()
        eq(#e, 0)
        e:delete()
        eq(#e, 0)
        eq(e:unpack('v'), nil, 'an empty view is at its end')
        -- many levels grow the view stack
        local deep = buffer.new():pack(string.rep('(', 30) .. string.rep(')', 30)):result()
        local d = slice.new(deep)
        for i = 1, 30 do d:enter() end
        eq(d:level(), 31)
        fails('cannot leave 31 level(s) from level 31', d.leave, d, 31)
        eq(d:level(), 31, 'a refused leave changes nothing')
        eq(select(2, d:leave(30)), 1)
        eq(select(2, d:leave()), 1, 'leave() at the first level stays there')
        fails('cannot leave 1 level(s) from level 1', d.leave, d, 1)
    )"),
              "");
}

// A slice reached again from a resurrecting finaliser after its own
// finaliser ran is empty, and its methods refuse it (nothing would free what
// they allocate); nothing writes past its storage.
TEST_F(PbWire, SliceAfterItsFinaliserIsEmptyAndSafe) {
    // Lua calls finalisers in the reverse order of marking. The helper table is marked after the
    // slice, so its __gc runs first and stores s in KEPT; the slice's own finaliser then runs
    // although s is reachable again. Twenty enter() calls on top of the first level give level 21.
    // 'v' is no sensible argument for several of these methods, so the expected message also shows
    // that the finalised state is checked before the arguments. The decoder accepts the slice as
    // empty input, which gives a Point with default fields.
    EXPECT_EQ(run(R"(
        local data = string.rep('\1', 64)
        do
          local s = slice.new(data)
          for i = 1, 20 do s:enter(1, 60) end -- more levels than the inline storage holds
          eq(s:level(), 21)
          setmetatable({}, {__gc = function() KEPT = s end}) -- runs first, then the slice's own
        end
        collectgarbage()
        collectgarbage()
        local s = KEPT
        assert(s, 'resurrected')
        eq(#s, 0)
        for _, method in ipairs {'enter', 'leave', 'level', 'result', 'reset', 'unpack', 'tohex', 'delete'} do
          fails('the slice was finalised', s[method], s, 'v')
        end
        eq(pb.decode('vesk.common.Point', s), {x = 0, y = 0}, 'reads as empty')
        assert(tostring(s):find('pb.Slice', 1, true))
    )"),
              "");
}

// In a view of six bytes the valid positions are 1 to 7, where 7 is the end, and -1 to -6 count
// from the back; 0 is none of them. From position 3, a move by 4 reaches the end, while 5 and -3
// would land on 8 and 0. The extreme integers would overflow if they were added to the position
// before the range check, so the check has to work without that sum.
TEST_F(PbWire, HugeMovesAreRefusedWithoutOverflow) {
    EXPECT_EQ(run(R"(
        local s = slice.new('abcdef')
        s:unpack('+', 2)
        fails('move by 9223372036854775807 out of the view', s.unpack, s, '+', math.maxinteger)
        fails('out of the view', s.unpack, s, '+', math.mininteger)
        fails('out of the view', s.unpack, s, '+', 5)
        fails('out of the view', s.unpack, s, '+', -3)
        fails('position 9223372036854775807 out of the view', s.unpack, s, '*', math.maxinteger)
        fails('out of the view', s.unpack, s, '*', math.mininteger)
        fails('out of the view', s.unpack, s, '*', 0)
        eq(s:unpack('@'), 3, 'a refused move leaves the position')
        s:unpack('+', 4)
        eq(#s, 0, 'to the very end')
        s:unpack('+', -6)
        eq(s:unpack('@'), 1)
        s:unpack('*', -1)
        eq(s:unpack('@'), 6, 'the last byte, as string.sub counts')
        s:unpack('*', -6)
        eq(s:unpack('@'), 1)
        fails('position -7 out of the view', s.unpack, s, '*', -7)
        s:unpack('*', 7)
        eq(#s, 0)
    )"),
              "");
}

// Each 32-bit letter takes the values of its own kind only.
TEST_F(PbWire, BufferLettersCheckTheirOwnRange) {
    // The accepted range is -2^31 to 2^32 - 1 for all six letters, signed or not, and the same 32
    // bits give the same output: 'i' writes ten bytes for 2147483648 just as for -2147483648, and
    // 'x' writes -5 as FB FF FF FF. One step outside on either side is refused. buffer.pack is
    // called here without a buffer, with the format as its first argument.
    EXPECT_EQ(run(R"(
        -- each 32-bit letter takes either reading of 32 bits, nothing wider
        local bad = {
          {'i', 4294967296}, {'i', -2147483649},
          {'j', 4294967296}, {'j', -2147483649},
          {'y', 4294967296}, {'y', -2147483649},
          {'u', -2147483649}, {'u', 4294967296},
          {'x', -2147483649}, {'x', 4294967296},
          {'d', 4294967296}, {'d', -2147483649},
        }
        for _, c in ipairs(bad) do
          fails('out of', buffer.pack, c[1], c[2])
        end
        local good = {
          {'i', -2147483648, '80 80 80 80 F8 FF FF FF FF 01'}, {'i', 2147483647, 'FF FF FF FF 07'},
          {'j', -2147483648, 'FF FF FF FF 0F'}, {'y', -2147483648, '00 00 00 80'},
          {'u', 4294967295, 'FF FF FF FF 0F'}, {'x', 4294967295, 'FF FF FF FF'}, {'x', 0, '00 00 00 00'},
          {'d', -1, 'FF FF FF FF'}, {'d', 4294967295, 'FF FF FF FF'},
          -- bit patterns: the other reading of the same 32 bits
          {'i', 2147483648, '80 80 80 80 F8 FF FF FF FF 01'}, {'j', 2147483648, 'FF FF FF FF 0F'},
          {'y', 2147483648, '00 00 00 80'}, {'u', -1, 'FF FF FF FF 0F'}, {'x', -5, 'FB FF FF FF'},
        }
        for _, c in ipairs(good) do
          eq(buffer.tohex(buffer.pack(c[1], c[2])), c[3], c[1] .. ' ' .. c[2])
        end
    )"),
              "");
}

TEST_F(PbWire, DecodeFromSlicesAndBuffers) {
    // The generated C++ class writes the input, so the Lua side is checked against bytes it did
    // not produce itself. The chunk reads name as field 1 and then data as field 4.
    vesk::test3::Tree t;
    t.set_name("outer");
    t.mutable_data()->set_i32(42);
    setBytes("WIRE", t.SerializeAsString());
    // In the hook part only src refers to the encoded string. Deleting src and collecting garbage
    // in the middle of decoding would free the input unless the decoder keeps it alive; both
    // inners must still come out. The hook is removed at the end.
    EXPECT_EQ(run(R"(
        local s = slice.new(WIRE)
        eq(s:unpack('v'), (1 << 3) | 2)
        eq(s:unpack('s'), 'outer')
        eq(s:unpack('v'), (4 << 3) | 2)
        s:enter()
        local data = pb.decode('vesk.test3.Scalars', s)
        eq(data.i32, 42, 'decodes the remaining bytes of the current view')
        eq(#s, 2, 'the slice does not move')
        local b = buffer.new(WIRE)
        eq(pb.decode('vesk.test3.Tree', b).name, 'outer')
        eq(pb.tohex(slice.new('\1\2')), '01 02')
        eq(pb.decode('vesk.test3.Tree', WIRE).data.i32, 42)
        assert(pb.load(buffer.new(SCHEMA)))
        -- a hook that resets the slice being decoded does no harm
        pb.option 'enable_hooks'
        local src = slice.new(pb.encode('vesk.test3.Outer', {where = {x = 1}, inners = {{v = 1}, {v = 2}}}))
        pb.hook('vesk.common.Point', function(p) src:delete(); collectgarbage() end)
        eq(#pb.decode('vesk.test3.Outer', src).inners, 2)
        pb.hook('vesk.common.Point', nil)
    )"),
              "");
}

// The 32-bit functions keep the low 32 bits, so 0x1FFFFFFFF decodes to 0xFFFFFFFF as unsigned, and
// 0xFFFFFFFF to -1 as signed. Zigzag alternates signs: -1 becomes 1, 1 becomes 2, and 3 decodes to
// -2. In 64 bits the unsigned results appear as negative Lua integers, such as -2 for
// math.maxinteger. The NaN case compares with ~= directly, because eq() treats two NaNs as equal.
TEST_F(PbWire, Conversions) {
    EXPECT_EQ(run(R"(
        eq(conv.encode_int32(-1), -1)
        eq(conv.encode_int32(0xFFFFFFFF), -1)
        eq(conv.decode_int32(0xFFFFFFFF), -1)
        eq(conv.decode_int32(-1), -1)
        eq(conv.encode_uint32(-1), 0xFFFFFFFF)
        eq(conv.decode_uint32(0x1FFFFFFFF), 0xFFFFFFFF)
        eq(conv.encode_sint32(-1), 1)
        eq(conv.encode_sint32(1), 2)
        eq(conv.encode_sint32(-2147483648), 0xFFFFFFFF)
        eq(conv.decode_sint32(0xFFFFFFFF), -2147483648)
        eq(conv.decode_sint32(3), -2)
        eq(conv.encode_sint64(math.mininteger), -1)
        eq(conv.encode_sint64(math.maxinteger), -2)
        eq(conv.decode_sint64(-1), math.mininteger)
        eq(conv.decode_sint64('#0xFFFFFFFFFFFFFFFE'), math.maxinteger)
        eq(conv.encode_float(1.5), 0x3FC00000)
        eq(conv.decode_float(0x3FC00000), 1.5)
        eq(conv.encode_double(-2.0), math.mininteger + 0x4000000000000000)
        eq(conv.decode_double(conv.encode_double(0.1)), 0.1)
        assert(conv.decode_float(0x7FC00000) ~= conv.decode_float(0x7FC00000), 'NaN')
        fails('integer expected', conv.decode_int32, {})
    )"),
              "");
}

// The expected failures return nil and a message that names the path; they raise no error. The
// second dump to the same path must replace the content, not append to it.
TEST_F(PbWire, IoReadsAndDumpsFiles) {
    TempDir dir;
    // Paths go in as globals, so that no character in them has to be escaped inside a Lua chunk.
    setBytes("PATH", dir.file("sub/out.bin"));
    setBytes("MISSING", dir.file("none/at/all.bin"));
    setBytes("BLOCKED", dir.file("blocker/x.bin"));
    { std::ofstream(dir.file("blocker")) << "a file where a folder should be"; }
    EXPECT_EQ(run(R"(
        local io = require 'pb.io'
        eq(io.dump(PATH, 'ab', buffer.new('\0c'), 'd'), true)
        eq(io.read(PATH), 'ab\0cd')
        eq(io.dump(PATH, SCHEMA), true, 'replaced whole')
        eq(io.read(PATH), SCHEMA)
        assert(pb.load(io.read(PATH)))
        local data, err = io.read(MISSING)
        eq(data, nil)
        assert(err:find('all.bin', 1, true), err)
        local ok, why = io.dump(BLOCKED, 'x')
        eq(ok, nil)
        assert(type(why) == 'string' and why:find('x.bin', 1, true), why)
        eq(io.write(''), true)
    )"),
              "");
    // Looks at the disk itself, so that a wrong result from pb.io cannot confirm itself.
    EXPECT_TRUE(std::filesystem::exists(dir.file("sub/out.bin")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("blocker/x.bin")));
}

// A path check set on the state decides every file road of the modules: it
// sees the path as given (a NUL byte included) and the function's name, a
// path it answers is used instead, nil and a message refuse it.
int onlyUnderAllowed(lua_State* L) {
    size_t n = 0;
    const char* p = lua_tolstring(L, 1, &n);
    // Built with the length from Lua, so that a NUL inside the path is kept and can be found
    // below.
    const std::string path(p, n);
    lua_getglobal(L, "SEEN");
    // The %s conversion stops at a NUL, so a log entry can be shorter than the path that was
    // checked.
    lua_pushfstring(L, "%s %s", lua_tostring(L, 2), path.c_str());
    // Appends to SEEN: with the new string on top the table is at -2, and the next index is its
    // length plus one. The call pops the string, and the lua_pop after it removes the table.
    lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
    lua_pop(L, 1);
    // rfind with position 0 can match only at the start, which makes it a prefix test. The NUL
    // test is needed as well, because 'allowed/' followed by a NUL and more text passes the prefix
    // test.
    if (path.rfind("allowed/", 0) == 0 && path.find('\0') == std::string::npos) {
        lua_getglobal(L, "ROOT");
        lua_pushlstring(L, path.data(), path.size());
        lua_concat(L, 2);
        return 1;
    }
    // Nil and a message are two results, while an accepted path is one.
    lua_pushnil(L);
    lua_pushfstring(L, "%s: refused %s", lua_tostring(L, 2), path.c_str());
    return 2;
}

// Three functions are each called with an accepted and a refused path, which gives the six entries
// in SEEN. A refusal surfaces differently: pb.io.read and pb.io.dump return nil and the message,
// while pb.loadfile raises it, hence the pcall.
TEST_F(PbWire, APathCheckDecidesEveryFileRoad) {
    TempDir dir;
    setBytes("ROOT", dir.file("root/"));
    // Creates the target folder first, so that the dump depends on nothing but the path check and
    // the write.
    std::filesystem::create_directories(dir.file("root/allowed"));
    setBytes("SCHEMA_COPY", dir.file("root/allowed/s.pb"));
    engine::pb::setPathCheck(L, &onlyUnderAllowed);
    EXPECT_EQ(run(R"(
        SEEN = {}
        local io = require 'pb.io'
        eq(io.dump('allowed/s.pb', SCHEMA), true)
        eq(io.read('allowed/s.pb'), SCHEMA)
        assert(pb.loadfile('allowed/s.pb'))
        local data, err = io.read('other/s.pb')
        eq(data, nil)
        eq(err, 'pb.io.read: refused other/s.pb')
        local ok, why = io.dump('allowed/\0/../../x', 'x')
        eq(ok, nil)
        assert(why:find('refused', 1, true), why)
        local lok, lerr = pcall(pb.loadfile, 'other/s.pb')
        eq(lok, false)
        assert(lerr:find('pb.loadfile: refused other/s.pb', 1, true), lerr)
        eq(SEEN[1], 'pb.io.dump allowed/s.pb')
        eq(SEEN[2], 'pb.io.read allowed/s.pb')
        eq(SEEN[3], 'pb.loadfile allowed/s.pb')
        eq(#SEEN, 6)
    )"),
              "");
    // The dump was given the relative path, so finding the schema's bytes under root shows that
    // the path answered by the check was the one opened.
    EXPECT_EQ(readFileBytes(dir.file("root/allowed/s.pb")), readFileBytes(schemaPath()));
    EXPECT_FALSE(std::filesystem::exists(dir.file("allowed"))) << "the given path was not used";
    // Without a check the paths are used as given again.
    engine::pb::setPathCheck(L, nullptr);
    setBytes("PLAIN", dir.file("plain.bin"));
    EXPECT_EQ(run("eq(require('pb.io').dump(PLAIN, 'p'), true)"), "");
    EXPECT_EQ(readFileBytes(dir.file("plain.bin")), "p");
}

// Swaps a standard stream's descriptor for a file while alive.
class Redirect {
public:
    // The duplicate has to be taken before the body replaces fd, since afterwards nothing would
    // refer to the original stream.
    Redirect(int fd, const std::string& path, int flags) : m_fd(fd), m_saved(::dup(fd)) {
        // After dup2 the standard descriptor refers to the opened file too, so f itself can be
        // closed. The mode 0644 matters only when flags contain O_CREAT.
        const int f = ::open(path.c_str(), flags, 0644);
        ::dup2(f, fd);
        ::close(f);
    }
    ~Redirect() {
        // Text still in stdout's buffer belongs to the file, so it must be flushed before the
        // original descriptor is put back.
        std::fflush(stdout);
        ::dup2(m_saved, m_fd);
        ::close(m_saved);
        // Reading to the end of the file sets stdin's end-of-file flag, which belongs to the FILE
        // object and would outlast the swap.
        std::clearerr(stdin);
    }

private:
    int m_fd;
    int m_saved;
};

// Each Redirect lives in its own block, so the original stream is back and the output flushed
// before the checks look at the result. The data contains NUL and 0xFF bytes to show that neither
// direction treats it as text.
TEST_F(PbWire, IoUsesStandardInputAndOutput) {
    TempDir dir;
    { std::ofstream(dir.file("in.bin"), std::ios::binary) << std::string("\0in\xff", 4); }
    {
        Redirect in(0, dir.file("in.bin"), O_RDONLY);
        EXPECT_EQ(run("IN = require('pb.io').read()"), "");
    }
    EXPECT_EQ(getBytes("IN"), std::string("\0in\xff", 4));
    {
        // Output the test program has already buffered would otherwise be flushed into out.bin
        // after the swap.
        std::fflush(stdout);
        Redirect out(1, dir.file("out.bin"), O_WRONLY | O_CREAT | O_TRUNC);
        // This is an ordinary C++ literal, so the doubled backslash leaves the \0 escape for Lua
        // to read.
        EXPECT_EQ(run("assert(require('pb.io').write('a', buffer.new('\\0b'), 'c') == true)"), "");
    }
    EXPECT_EQ(readFileBytes(dir.file("out.bin")), std::string("a\0bc", 4));
}

} // namespace
} // namespace vesk::testing
