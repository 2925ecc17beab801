// Scripts as game code writes them against the widely used Lua protobuf
// module: length prefixes after the fact, enums on every path, generic
// readers built on pb.field / pb.typefmt / slice:unpack, raw packing of bit
// patterns, hooks on enum types, schemas with holes, and the offsets that
// error reports give. The schemas are game2.proto and game3.proto (package
// game); schemas protoc refuses are written by hand with the descriptor
// emitter.
#include "PbTestSupport.h"

#include "support/engine/EngineFixture.h"

#include "game2.pb.h"
#include "game3.pb.h"

namespace vesk::testing {
namespace {

// Each test hands a Lua chunk to run() and compares the result with an empty string, so a failed
// Lua assertion shows up as the text of the failed expectation. In the chunks, eq takes the actual
// value first, then the expected one and an optional label. The first argument of fails is a piece
// of the expected error message, followed by the function and its arguments.
class PbGameScript : public PbLuaTest {
protected:
    // GoogleTest builds a new fixture object for each test, so this setup precedes every script.
    // EXPECT is used because the ASSERT macros return from the enclosing function and cannot be
    // used in a constructor.
    PbGameScript() {
        // The compiled descriptor set has to be a Lua global before the next chunk runs, since
        // that chunk passes GAME to pb.load.
        setBytes("GAME", readFileBytes(schemaPath("game.pb")));
        // buffer, slice and conv are assigned without 'local' on purpose: each run() call is a
        // chunk of its own, and a local would be gone before the test's script starts.
        EXPECT_EQ(run(R"(
            buffer = require 'pb.buffer'; slice = require 'pb.slice'; conv = require 'pb.conv'
            assert(pb.load(GAME))
        )"),
                  "");
        // This defines the global D, whose D.file and D.set build descriptor bytes from Lua
        // tables. Tests that need a schema outside game.pb depend on it.
        EXPECT_EQ(run(descriptorEmitter()), "");
    }
    // A script that raises halfway skips its own closing pb.option calls, so the int64 mode and
    // the hooks are switched back here as well. The result of run() is ignored, so a failure here
    // does not fail the test.
    ~PbGameScript() override { run("pb.option 'int64_as_number'; pb.option 'disable_hooks'"); }
};

// '#' takes the number of bytes before the prefix, as `#b` gives it before
// the value is written; the prefix counts the bytes after that point.
TEST_F(PbGameScript, LengthPrefixAfterTheMarkTakenBeforeTheValue) {
    // The mark is an offset, and the prefix is inserted there, moving the later bytes up. With
    // 'abc' the mark is 3; the message adds 08 01, so the inserted prefix is 02. For 200 bytes the
    // prefix is C8 01, which makes 1 + 2 + 200 = 203 bytes in all. A mark may equal the buffer's
    // length but not exceed it: z holds 3 bytes by the time 4 is refused.
    EXPECT_EQ(run(R"(
        local b = buffer.new('abc')
        local mark = #b
        pb.encode('game.W', {i = 1}, b)
        b:pack('#', mark)
        eq(b:tohex(), '61 62 63 02 08 01')

        local e = buffer.new()
        mark = #e
        pb.encode('game.W', {i = 1}, e)
        eq(e:pack('#', mark):tohex(), '02 08 01')

        -- a prefix of two bytes: 200 bytes after the mark
        local long = buffer.new('x')
        mark = #long
        long:pack('c', string.rep('y', 200))
        long:pack('#', mark)
        eq(long:tohex(1, 3), '78 C8 01')
        eq(#long, 203)

        -- a mark at the very end gives a zero length
        local z = buffer.new('ab')
        eq(z:pack('#', #z):tohex(), '61 62 00')

        fails('offset 4 out of range', z.pack, z, '#', 4)
        fails('offset -1 out of range', z.pack, z, '#', -1)
        eq(z:tohex(), '61 62 00', 'a refused prefix changes nothing')
    )"),
              "");
}

// In proto3 an enum field's default is 0: the name of the value numbered 0,
// else the number 0; the first value counts only in proto2.
TEST_F(PbGameScript, Proto3EnumDefaultIsZeroWhateverComesFirst) {
    // Both messages use the same two enums, but M sits in a proto3 file and M2 in a proto2 one, so
    // the rule must follow the message's file and not the enum's. NoZero has no value numbered 0,
    // so M.a reads as the number 0, while M.b finds 'ZERO' although it is listed second. The
    // options stay in force between calls, so each switch governs the decodes below it, and
    // auto_default_values has to be set again before the last two checks.
    EXPECT_EQ(run(R"(
        assert(pb.load(D.set(D.file {
          name = 'mood.proto', package = 'mood', syntax = 'proto3',
          enums = {{name = 'NoZero', {'HOME', 1}, {'WORK', 2}},
                   {name = 'ZeroLater', {'ONE', 1}, {'ZERO', 0}}},
          messages = {{name = 'M', fields = {
            {name = 'a', number = 1, type = 'enum', type_name = '.mood.NoZero'},
            {name = 'b', number = 2, type = 'enum', type_name = '.mood.ZeroLater'},
            {name = 'n', number = 3, type = 'int32'}}}},
        }, D.file {
          name = 'mood2.proto', package = 'mood', syntax = 'proto2',
          messages = {{name = 'M2', fields = {
            {name = 'a', number = 1, type = 'enum', type_name = '.mood.NoZero', default = 'WORK'},
            {name = 'b', number = 2, type = 'enum', type_name = '.mood.ZeroLater'}}}},
        })))
        eq(pb.decode('mood.M', ''), {a = 0, b = 'ZERO', n = 0})
        -- the same value sent on the wire as 0
        eq(pb.decode('mood.M', '\8\0\16\0'), {a = 0, b = 'ZERO', n = 0})
        local d = pb.defaults('mood.M')
        eq({d.a, d.b, d.n}, {0, 'ZERO', 0})
        pb.option 'enum_as_value'
        eq(pb.decode('mood.M', ''), {a = 0, b = 0, n = 0})
        pb.option 'enum_as_name'
        -- proto2: the declared default, else the first value
        pb.option 'use_default_values'
        eq(pb.decode('mood.M2', ''), {a = 'WORK'})
        pb.option 'auto_default_values'
        eq(pb.decode('mood.M2', ''), {})
        eq(pb.decode('game.Leaf', ''), {c = 'RED', i = 0})
    )"),
              "");
}

// Enum numbers are int32: a longer varint keeps its low 32 bits, so what was
// received can be sent again.
TEST_F(PbGameScript, EnumNumbersNarrowToInt32OnEveryPath) {
    // The C++ protobuf library writes the reference bytes, so the script's re-encoding of HOME is
    // compared with an independent encoder and not just with its own decoder.
    game::Phone p;
    p.set_type(game::HOME);
    setBytes("HOME_WIRE", p.SerializeAsString());
    // The same oversized varints go through a single field (3), an unpacked list (4), a packed
    // list (5) and a map value. In buffer.pack a pair of parentheses writes its contents with a
    // length prefix, which forms the packed list and the map entries. The two Color enums number
    // their values differently: in Maps the low bits 2 give 'GREEN', in game.Leaf the low bits 1
    // do. HOME arrives as 2^32 + 1 and must leave as plain 1 to match HOME_WIRE.
    EXPECT_EQ(run(R"(
        local big = 863999563968427620 -- low 32 bits: 0x986E3664, as int32 -1737607580
        local home = (1 << 32) + 1      -- low 32 bits: 1
        local wire = buffer.pack('vv vv vv v(vv)', 3 << 3, big, 4 << 3, home, 4 << 3, big, (5 << 3) | 2, big, home)
        local m = pb.decode('game.Phone', wire)
        eq(m.type, -1737607580)
        eq(m.types, {'HOME', -1737607580})
        eq(m.packed_types, {-1737607580, 'HOME'})
        -- map values: map<bool, Color> flags = 4
        local maps = pb.decode('vesk.test3.Maps', buffer.pack('v(vvvv)v(vvvv)', 34, 8, 1, 16, big, 34, 8, 0, 16, (1 << 32) + 2))
        eq(maps.flags, {[true] = -1737607580, [false] = 'GREEN'})
        eq(pb.decode('vesk.test3.Maps', pb.encode('vesk.test3.Maps', maps)).flags, maps.flags)
        local again = pb.decode('game.Phone', pb.encode('game.Phone', m))
        eq(again, m, 'a message received can be re-encoded')
        -- the long form of HOME reads as HOME, and re-encodes as protoc writes it
        local h = pb.decode('game.Phone', buffer.pack('vv', 3 << 3, home))
        eq(h.type, 'HOME')
        eq(pb.encode('game.Phone', h), HOME_WIRE)
        -- proto3 too
        eq(pb.decode('game.Leaf', buffer.pack('vv', 8, (1 << 32) + 1)).c, 'GREEN')
        eq(pb.decode('game.Leaf', buffer.pack('vv', 8, big)).c, -1737607580)
    )"),
              "");
    // protoc's parser reads the same numbers.
    game::Leaf leaf;
    // ASSERT stops the test here if parsing fails, since the value read from leaf below would then
    // mean nothing. Tag 8 is field 1 with wire type varint.
    ASSERT_TRUE(leaf.ParseFromString(eval("return buffer.pack('vv', 8, 863999563968427620)")));
    // The number matches no named value. A proto3 enum is open, so the C++ accessor still hands it
    // back, and the cast allows a comparison with a plain integer.
    EXPECT_EQ(static_cast<int>(leaf.c()), -1737607580);
}

// The format letters of the field types and of the wire types, both ways,
// and a generic reader over pb.field + pb.typefmt + slice:unpack.
TEST_F(PbGameScript, TypefmtLettersAndAGenericReader) {
    game::Person person;
    person.set_name("Ann");
    person.set_age(31);
    person.add_contacts()->set_name("Bo");
    // Index 0 is the contact added on the line above, so the name and the number end up in one
    // element.
    person.mutable_contacts(0)->set_phonenumber(5550100);
    setBytes("PERSON", person.SerializeAsString());
    // Field types map to letters and back, but some wire type names only map one way: 'varint'
    // gives 'v', while 'v' gives 'enum'. An enum's type name and letters with no field type, such
    // as 'd', give '!'. The reader takes the field number from tag >> 3 and picks the format from
    // the schema, ignoring the wire type. For a submessage pb.field gives the type name, which
    // typefmt turns into 'message'; enter() then narrows the slice so that the '#s > 0' loop stops
    // at the submessage's end, and leave() restores the outer view for the next tag.
    EXPECT_EQ(run(R"(
        local letters = {double = 'F', float = 'f', int64 = 'I', uint64 = 'U', int32 = 'i', fixed64 = 'X',
          fixed32 = 'x', bool = 'b', string = 't', group = 'g', message = 'S', bytes = 's', uint32 = 'u',
          enum = 'v', sfixed32 = 'y', sfixed64 = 'Y', sint32 = 'j', sint64 = 'J'}
        for name, letter in pairs(letters) do
          eq(pb.typefmt(name), letter, name)
          eq(pb.typefmt(letter), name, letter)
        end
        local wires = {varint = 'v', ['64bit'] = 'q', bytes = 's', gstart = '!', gend = '!', ['32bit'] = 'd',
          string = 't', group = 'g'}
        for name, letter in pairs(wires) do eq(pb.typefmt(name), letter, name) end
        eq(pb.typefmt('.game.Contact'), 'message')
        eq(pb.typefmt('game.Person'), 'message')
        for _, other in ipairs {'.game.Color', 'nope', 'd', 'q', 'c', '@', '', 'int'} do
          eq(pb.typefmt(other), '!', other)
        end
        eq(slice.new('\3abc'):unpack('t'), 'abc')

        -- a reader that knows nothing of the schema but what pb.field says
        local function read(type, s)
          local out = {}
          while #s > 0 do
            local tag = s:unpack('v')
            local _, _, ftype, _, label = pb.field(type, tag >> 3)
            local name = pb.field(type, tag >> 3)
            local fmt = pb.typefmt(ftype)
            local v
            if fmt == 'message' then
              s:enter()
              v = read(ftype, s)
              s:leave()
            else
              v = s:unpack(fmt)
            end
            if label == 'repeated' then out[name] = out[name] or {}; table.insert(out[name], v)
            else out[name] = v end
          end
          return out
        end
        eq(read('.game.Person', slice.new(PERSON)), {name = 'Ann', age = 31,
          contacts = {{name = 'Bo', phonenumber = 5550100}}})
    )"),
              "");
}

// A number is no string: string and bytes fields refuse it, as string map
// keys do.
TEST_F(PbGameScript, NumbersAreRefusedForStringAndBytesFields) {
    // Lua would readily turn 12 into '12', so these checks guard against a conversion slipping in.
    // The error names the innermost field: a bad map key is reported as 'key' and a bad contact as
    // 'name', not as the field of Person that holds it. The string '12' must come back as a
    // string.
    EXPECT_EQ(run(R"(
        fails("string expected for field 'name', got number", pb.encode, 'game.Phone', {name = 12})
        fails("string expected for field 'name', got number", pb.encode, 'game.Contact', {name = 1.5})
        fails("string expected for field 'name', got boolean", pb.encode, 'game.Contact', {name = true})
        fails("string expected for field 'key', got number", pb.encode, 'game.Person', {map = {[7] = {}}})
        fails("string expected for field 'name', got number", pb.encode, 'game.Person', {contacts = {{name = 3}}})
        -- bytes fields too, and strings that look like numbers stay strings
        assert(pb.load(D.set(D.file {name = 'blob.proto', package = 'blob', syntax = 'proto3',
          messages = {{name = 'B', fields = {{name = 'data', number = 1, type = 'bytes'}}}}})))
        fails("string expected for field 'data', got number", pb.encode, 'blob.B', {data = 0})
        eq(pb.decode('blob.B', pb.encode('blob.B', {data = '12'})).data, '12')
    )"),
              "");
}

// Under the int64 string options "fits in 32 bits" is read on the unsigned
// 64-bit pattern, for conv results and enum numbers no value has.
TEST_F(PbGameScript, Int64StringsForNegativeConvResultsAndUnknownEnumNumbers) {
    // A negative result is sign-extended to 64 bits, so -1 has the unsigned pattern
    // 18446744073709551615, which needs more than 32 bits and becomes a '#' string.
    // encode_uint32(-1) is 4294967295, which fits and stays a number. In zigzag form 1 stands for
    // -1 and 2 for 1, so only the first turns into a string. Enum numbers with a name, such as 2
    // for 'WORK', are not affected by the option.
    EXPECT_EQ(run(R"(
        pb.option 'int64_as_string'
        eq(conv.encode_int32(-1), '#18446744073709551615')
        eq(conv.decode_int32(0xFFFFFFFF), '#18446744073709551615')
        eq(conv.decode_sint32(1), '#18446744073709551615')
        eq(conv.decode_sint32(2), 1)
        eq(conv.encode_int32(5), 5)
        eq(conv.encode_uint32(-1), 4294967295)
        local m = pb.decode('game.Phone', buffer.pack('vi', 3 << 3, -1))
        eq(m.type, '#18446744073709551615')
        eq(pb.decode('game.Phone', buffer.pack('vi', 3 << 3, 7)).type, 7)
        eq(pb.decode('game.Phone', buffer.pack('vi', 3 << 3, 2)).type, 'WORK')
        -- the string is read back as the same int32 number
        eq(pb.encode('game.Phone', m), buffer.pack('vi', 3 << 3, -1))
        pb.option 'int64_as_hexstring'
        eq(conv.encode_int32(-2), '#0xFFFFFFFFFFFFFFFE')
        pb.option 'int64_as_number'
        eq(conv.encode_int32(-1), -1)
        eq(pb.decode('game.Phone', buffer.pack('vi', 3 << 3, -1)).type, -1)
    )"),
              "");
}

// Decode hooks run for enum types, for every decoded value, as encode hooks do.
TEST_F(PbGameScript, DecodeHooksRunForEnumTypes) {
    // The order of 'seen' is part of the check, and encode_order makes it predictable by writing
    // fields 3, 4 and 5 in turn. The hook is registered before the first decode, which shows that
    // registration alone does not run it. It receives the value after the name lookup, so HOME
    // arrives as a name and the unnamed 9 as a number, together with the type name with its
    // leading dot. The two Color enums are separate types and need a hook each.
    EXPECT_EQ(run(R"(
        local seen = {}
        pb.option 'encode_order'
        pb.hook('game.Type', function(v, name) seen[#seen + 1] = tostring(v) .. '@' .. name; return 'T:' .. tostring(v) end)
        local wire = pb.encode('game.Phone', {type = 'WORK', types = {'HOME', 9}, packed_types = {'WORK'}})
        eq(pb.decode('game.Phone', wire).type, 'WORK', 'no hooks without enable_hooks')
        eq(#seen, 0)
        pb.option 'enable_hooks'
        local m = pb.decode('game.Phone', wire)
        eq(m.type, 'T:WORK')
        eq(m.types, {'T:HOME', 'T:9'})
        eq(m.packed_types, {'T:WORK'})
        eq(seen, {'WORK@.game.Type', 'HOME@.game.Type', '9@.game.Type', 'WORK@.game.Type'})
        -- a hook that gives nil keeps the value
        pb.hook('game.Type', function() end)
        eq(pb.decode('game.Phone', wire).type, 'WORK')
        pb.hook('game.Color', function(v) return v == 'RED' and 'red!' or nil end)
        eq(pb.decode('game.Leaf', '\8\0').c, 'red!')
        pb.hook('vesk.common.Color', function(v) return v == 'RED' and 'red!' or nil end)
        eq(pb.decode('vesk.test3.Maps', buffer.pack('v(vvvv)', 34, 8, 1, 16, 1)).flags, {[true] = 'red!'}, 'map values')
        pb.option 'disable_hooks'
    )"),
              "");
}

// pb.pack appends into a buffer given as its second argument and returns it.
TEST_F(PbGameScript, PackIntoABuffer) {
    game::Contact c;
    c.set_name("Al");
    c.set_phonenumber(300);
    setBytes("CONTACT", c.SerializeAsString());
    // The first byte, 255, is there to show that pack appends and does not overwrite. P2's list is
    // packed: tag 10, length 2, then 1 and 2. The last pack fails on a list element, when part of
    // the field could already have been written, so the unchanged buffer shows that a failure
    // leaves no partial output.
    EXPECT_EQ(run(R"(
        local b = buffer.new('\255')
        local r = pb.pack('game.Contact', b, 'Al', 300)
        assert(rawequal(r, b), 'the buffer comes back')
        eq(b:result(), '\255' .. CONTACT)
        eq(pb.pack('game.Contact', 'Al', 300), CONTACT, 'without a buffer: a string')
        pb.pack('game.P2', b, {1, 2})
        eq(b:result(), '\255' .. CONTACT .. '\10\2\1\2')
        fails('integer expected', pb.pack, 'game.P2', b, {'x'})
        eq(b:result(), '\255' .. CONTACT .. '\10\2\1\2', 'a failed pack appends nothing')
    )"),
              "");
}

// pb.conv reads repeated leading signs.
TEST_F(PbGameScript, ConvReadsRepeatedLeadingSigns) {
    // Each minus flips the sign and a plus leaves it alone, so '---1' is -1 and '--1' is 1. The
    // sign is settled before the conversion: '--3' is 3, which zigzag decodes to -2, and '+-2' is
    // -2, which encodes to 3. Signs with no digit after them are refused.
    EXPECT_EQ(run(R"(
        eq(conv.encode_int32('---1'), -1)
        eq(conv.encode_int32('--1'), 1)
        eq(conv.encode_uint32('-1'), 4294967295)
        eq(conv.decode_sint32('--3'), -2)
        eq(conv.encode_sint64('+-2'), 3)
        eq(conv.encode_int32('  -5'), -5)
        fails('integer expected', conv.encode_int32, '--')
        fails('integer expected', conv.encode_int32, '-x')
    )"),
              "");
}

// "*arr" names the array defaults; setting gives back what was stored (nil
// after a clear).
TEST_F(PbGameScript, DefaultsOfArraysAndMapsAfterAClear) {
    // An explicit nil as second argument clears the entry, while leaving the argument out reads
    // it. Both '*arr' and '*array' reach the same entry, so clearing through one name leaves
    // nothing for the other to give back. rawequal is used because the stored table itself must
    // come back, not an equal copy. The array and map entries are cleared before the message part,
    // so that the tables made here do not affect later decodes.
    EXPECT_EQ(run(R"(
        local am = {kind = 'array'}
        pb.defaults('*arr', am)
        assert(rawequal(pb.defaults('*array'), am))
        assert(rawequal(pb.defaults('*arr'), am))
        local mm = {kind = 'map'}
        pb.defaults('*map', mm)
        assert(rawequal(pb.defaults('*map', nil), mm), 'a clear gives back the stored table')
        eq(pb.defaults('*map', mm), nil, 'nothing stored after a clear')
        assert(rawequal(pb.defaults('*map', {}), mm))
        pb.defaults('*arr', nil)
        eq(pb.defaults('*array', am), nil)
        pb.defaults('*array', nil)
        pb.defaults('*map', nil)
        -- message types likewise
        local d = pb.defaults('game.Leaf')
        eq(d.i, 0)
        assert(rawequal(pb.defaults('game.Leaf', nil), d))
        eq(pb.defaults('game.Leaf', {i = 4}), nil)
    )"),
              "");
}

// s:leave() at the first level stays there; leaving more levels than were
// entered raises.
TEST_F(PbGameScript, LeaveAtTheFirstLevel) {
    // Levels count from 1, so at most level - 1 of them can be left by number. leave() without a
    // count stays at 1, but leave(1) at level 1 raises. select(2, ...) drops the returned slice
    // and keeps the level. The final check shows that a refused leave does not move the slice: it
    // is still at level 2.
    EXPECT_EQ(run(R"(
        local s = slice.new('\2\8\1')
        local r, level = s:leave()
        assert(rawequal(r, s))
        eq(level, 1)
        s:enter()
        eq({select(2, s:leave())}, {1})
        fails('cannot leave 1 level(s) from level 1', s.leave, s, 1)
        s:enter(1, 3)
        fails('cannot leave 2 level(s) from level 2', s.leave, s, 2)
        eq(s:level(), 2)
    )"),
              "");
}

// A read that starts exactly at the end of the view gives nil; a value cut
// short still raises.
TEST_F(PbGameScript, ReadsAtTheEndOfAViewGiveNil) {
    // The bytes 150 and 1 form one varint: 150 gives 22 plus a continuation bit, and 1 adds 128,
    // hence 150. select('#') tells a returned nil from no result at all. 'c' needs a byte count,
    // so it is checked outside the loop. The tags are sorted because fields may be encoded in any
    // order. The end of an entered view counts as an end too, although byte 9 still follows it in
    // the outer view. A lone 128 has its continuation bit set with nothing after it, so it raises.
    EXPECT_EQ(run(R"(
        local s = slice.new('\8\150\1')
        eq({s:unpack('vv')}, {8, 150})
        for _, letter in ipairs {'v', 'd', 'q', 's', 't', 'b', 'f', 'F', 'i', 'j', 'u', 'x', 'y', 'I', 'J', 'U', 'X', 'Y'} do
          eq(select('#', s:unpack(letter)), 1, letter)
          eq(s:unpack(letter), nil, letter)
        end
        eq(s:unpack('c', 1), nil)
        -- a loop to the end of a message, as scripts write it
        local tags = {}
        local m = slice.new(pb.encode('game.Leaf', {c = 'GREEN', i = 3}))
        while true do
          local tag = m:unpack('v')
          if tag == nil then break end
          tags[#tags + 1] = tag
          m:unpack('v')
        end
        table.sort(tags)
        eq(tags, {8, 16})
        -- at the end of an entered view
        local e = slice.new('\2\8\1\9')
        e:enter()
        eq({e:unpack('vv')}, {8, 1})
        eq(e:unpack('v'), nil)
        e:leave()
        eq(e:unpack('v'), 9)
        -- cut short
        fails('truncated or invalid varint', slice.new('\128').unpack, slice.new('\128'), 'v')
        fails('past the end', slice.new('abc').unpack, slice.new('abc'), 'd')
        fails('length 5 past the end', slice.new('\5ab').unpack, slice.new('\5ab'), 's')
        fails('past the end', slice.new('a').unpack, slice.new('a'), 'c', 2)
    )"),
              "");
}

// The raw writer takes 32-bit bit patterns for i j y u x (as for d); pb.encode
// keeps its range checks.
TEST_F(PbGameScript, RawWriterTakesBitPatterns) {
    // The accepted range runs from -2^31 to 2^32 - 1, with the upper half read as negative where
    // the format is signed. So 4294967295 under 'i' is -1, written sign-extended in ten bytes, and
    // under 'j' it is -1 in zigzag form, a single 01. 2147483648 under 'j' is the smallest int32,
    // whose zigzag form is 4294967295.
    EXPECT_EQ(run(R"(
        eq(buffer.new():pack('x', -1):tohex(), 'FF FF FF FF')
        eq(buffer.new():pack('y', 4294967295):tohex(), 'FF FF FF FF')
        eq(buffer.new():pack('i', 4294967295):tohex(), 'FF FF FF FF FF FF FF FF FF 01')
        eq(buffer.new():pack('u', -1):tohex(), 'FF FF FF FF 0F')
        eq(buffer.new():pack('j', 4294967295):tohex(), '01')
        eq(buffer.new():pack('j', 2147483648):tohex(), 'FF FF FF FF 0F')
        eq(buffer.new():pack('i', -2147483648):tohex(), '80 80 80 80 F8 FF FF FF FF 01')
        fails('out of 32-bit range', buffer.pack, 'x', 1 << 32)
        fails('out of 32-bit range', buffer.pack, 'i', -2147483649)
        fails('out of range', pb.encode, 'game.W', {i = 4294967295})
        fails('out of range', pb.encode, 'game.Leaf', {i = 2147483648})
    )"),
              "");
}

// A field with neither a type nor a type name does not cost the file its
// other types; it raises when it is used.
TEST_F(PbGameScript, FieldWithoutAnyTypeRaisesOnlyWhenUsed) {
    // The field can still be looked up by name, and H works as long as only 'a' is present.
    // Decoding raises for field 2 whatever the wire type: tag 16 carries a varint and tag 18 a
    // length.
    EXPECT_EQ(run(R"(
        local ok, pos = pb.load(D.set(D.file {
          name = 'hole.proto', package = 'hole', syntax = 'proto2',
          messages = {{name = 'H', fields = {{name = 'a', number = 1, type = 'int32'}, {name = 'odd', number = 2}}},
                      {name = 'Other', fields = {{name = 'x', number = 1, type = 'string'}}}},
        }))
        assert(ok, pos)
        eq(pb.decode('hole.Other', pb.encode('hole.Other', {x = 'kept'})).x, 'kept')
        eq(pb.decode('hole.H', pb.encode('hole.H', {a = 5})), {a = 5})
        eq(pb.field('hole.H', 'odd'), 'odd')
        fails("field 'odd' of .hole.H has no type", pb.encode, 'hole.H', {odd = 1})
        fails("field 'odd' of .hole.H has no type", pb.decode, 'hole.H', '\16\1')
        fails("field 'odd' of .hole.H has no type", pb.decode, 'hole.H', '\18\0')
    )"),
              "");
}

// An extension declared in a proto3 file follows proto3's default rule, even
// on a proto2 message.
TEST_F(PbGameScript, Proto3ExtensionsGetProto3Defaults) {
    // Base has two proto2 fields without a default, its own 'id' and the extension 'legacy', and
    // neither appears when absent. The three proto3 extensions do, with an empty table for the
    // repeated one. The bytes 160 and 6 are the tag 800, that is 100 << 3, for 'rank'.
    EXPECT_EQ(run(R"(
        assert(pb.load(D.set(D.file {
          name = 'base.proto', package = 'x', syntax = 'proto2',
          messages = {{name = 'Base', fields = {{name = 'id', number = 1, type = 'int32'}}}},
        }, D.file {
          name = 'more.proto', package = 'x', syntax = 'proto3',
          extensions = {{name = 'rank', number = 100, type = 'int32', extendee = '.x.Base'},
                        {name = 'title', number = 101, type = 'string', extendee = '.x.Base'},
                        {name = 'tags', number = 102, type = 'string', label = 'repeated', extendee = '.x.Base'}},
        }, D.file {
          name = 'old.proto', package = 'x', syntax = 'proto2',
          extensions = {{name = 'legacy', number = 103, type = 'int32', extendee = '.x.Base'}},
        })))
        eq(pb.decode('x.Base', ''), {rank = 0, title = '', tags = {}})
        eq(pb.decode('x.Base', '\8\5\160\6\2'), {id = 5, rank = 2, title = '', tags = {}})
        pb.option 'no_default_values'
        eq(pb.decode('x.Base', ''), {})
        pb.option 'auto_default_values'
    )"),
              "");
}

// Offsets in error reports count from 1 and point at the bad length or
// value, not at the tag before it.
TEST_F(PbGameScript, ErrorOffsetsPointAtTheValue) {
    // In the first set the sound record takes bytes 1 to 6, the next tag is byte 7, and its length
    // 5 is byte 8, so 8 is reported. When the tag itself is at fault, its own start is the offset:
    // in '\8\1\15' the third byte holds wire type 7, hence offset 3. A field with an unexpected
    // wire type, as in '\8\1\10\1x', is reported just after its tag, at 4.
    EXPECT_EQ(run(R"(
        -- a set whose first record is sound (6 bytes), then a tag at 7 with a length past the end at 8
        eq({pb.load('\10\4\10\2ab\10\5')}, {false, 8})
        eq({pb.load('\10\4\10\2ab\128')}, {false, 7}, 'a bad tag is reported where it starts')
        fails('truncated or invalid varint at offset 2', pb.decode, 'game.W', '\8')
        fails('truncated or invalid varint at offset 4', pb.decode, 'game.W', '\8\1\8\128')
        fails('length 5 past the end at offset 2', pb.decode, 'game.Contact', '\10\5ab')
        fails('at offset 4', pb.decode, 'game.W', '\8\1\10\1x')
        fails('invalid wire type 7 at offset 3', pb.decode, 'game.W', '\8\1\15')
        fails('truncated fixed32 value at offset 2', pb.decode, 'game.W', '\21\1')
        fails('truncated or invalid varint at offset 1', pb.decode, 'game.W', '\128')
    )"),
              "");
}

// A message of many fields is encoded by walking the table's entries, a small
// one field by field: both give the same message, with the same checks.
TEST_F(PbGameScript, ManyFieldsEncodeAsFewDo) {
    // Odd fields are int32 and even ones strings, so f38 and f39 each break a different check. The
    // keys 'extra' and 1 match no field and must add no bytes. The total is 2 for f1, 5 for f2
    // (tag, length, three letters), 12 for f33 and 8 for f40. The length and the decoded values
    // are compared, not the bytes, because walking a table gives no fixed field order. Narrow
    // shares f1 and f2 with Wide, so its output can be decoded as Wide for a direct comparison.
    EXPECT_EQ(run(R"(
        local fields = {}
        for i = 1, 40 do
          fields[i] = {name = 'f' .. i, number = i, type = i % 2 == 0 and 'string' or 'int32'}
        end
        assert(pb.load(D.set(D.file {name = 'wide.proto', package = 'wide', syntax = 'proto3',
          messages = {{name = 'Wide', fields = fields},
                      {name = 'Narrow', fields = {{name = 'f1', number = 1, type = 'int32'},
                                                  {name = 'f2', number = 2, type = 'string'}}}}})))
        local t = {f1 = 5, f2 = 'two', f33 = -7, f40 = 'forty', extra = 1, [1] = 'x'}
        for _, option in ipairs {'no_encode_order', 'encode_order'} do
          pb.option(option)
          local bytes = pb.encode('wide.Wide', t)
          eq(#bytes, 2 + 5 + 12 + 8, option) -- f33: two tag bytes and a ten-byte -7; f40: two tag bytes
          local back = pb.decode('wide.Wide', bytes)
          eq({back.f1, back.f2, back.f33, back.f40, back.f3, back.f4}, {5, 'two', -7, 'forty', 0, ''}, option)
          eq(pb.decode('wide.Wide', pb.encode('wide.Narrow', {f1 = 5, f2 = 'two', extra = 1})),
             pb.decode('wide.Wide', pb.encode('wide.Wide', {f1 = 5, f2 = 'two'})), option)
          fails("string expected for field 'f38', got number", pb.encode, 'wide.Wide', {f38 = 1})
          fails("out of range", pb.encode, 'wide.Wide', {f39 = 1 << 40})
        end
        pb.option 'no_encode_order'
    )"),
              "");
}

} // namespace
} // namespace vesk::testing
