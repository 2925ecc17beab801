// Scripts written for the widely used Lua protobuf module run unchanged:
// empty lists iterated with ipairs, oneof switches on the oneof's name,
// extensions, enum introspection, the 64-bit options on every path and the
// entry points such scripts call.
#include "PbTestSupport.h"

#include "support/engine/EngineFixture.h"

#include "common.pb.h"
#include "ext.pb.h"
#include "test2.pb.h"
#include "test3.pb.h"

#include <google/protobuf/util/message_differencer.h>

#include <fstream>

namespace vesk::testing {
namespace {

using google::protobuf::util::MessageDifferencer;

// Runs Lua chunks against the pb modules and checks the behaviour that existing scripts rely on.
// run() gives back the error text of a chunk, so an empty string means that every eq, fails and
// assert in it held. Bytes made by the generated C++ classes or read from schema files reach Lua
// as globals through setBytes(), and getBytes() brings results back. Globals and options last from
// one run() to the next within a test, which is why chunks put an option back when later steps
// need the usual one.
class PbCompat : public PbLuaTest {
protected:
    // The three modules are stored in globals because every run() is a chunk of its own and would
    // not see another chunk's locals. The check is an EXPECT since the fatal gtest assertions
    // cannot be used in a constructor.
    PbCompat() {
        EXPECT_EQ(run("buffer = require 'pb.buffer'; slice = require 'pb.slice'; conv = require 'pb.conv'"), "");
    }
};

// ipairs and pairs raise an error on nil, so merely counting an absent list proves that a table is
// there. The same checks run under each of the three default options, with the option's name as
// the message that tells a failure apart.
TEST_F(PbCompat, EmptyListsAndMapsIterateUnderEveryDefaultOption) {
    // The insert guards against one shared empty table: if decode handed the same default to every
    // message, the 5 put into r.i32 would appear in the next decoded message. A nested case is
    // included because children[1] is built by an inner decode. After the loop the option is set
    // explicitly, since proto2 and no_default_values are expected to give nil instead of a table.
    EXPECT_EQ(run(R"(
        local function count(list) local n = 0 for _ in ipairs(list) do n = n + 1 end return n end
        local function entries(map) local n = 0 for _ in pairs(map) do n = n + 1 end return n end
        for _, option in ipairs {'auto_default_values', 'use_default_values', 'use_default_metatable'} do
          pb.option(option)
          local r = pb.decode('vesk.test3.Repeats', '')
          eq(count(r.i32) + count(r.pts) + count(r.colors) + count(r.s), 0, option)
          local m = pb.decode('vesk.test3.Maps', '')
          eq(entries(m.counts) + entries(m.points), 0, option)
          -- each message has tables of its own
          assert(not rawequal(r.i32, pb.decode('vesk.test3.Repeats', '').i32), option)
          table.insert(r.i32, 5)
          eq(pb.decode('vesk.test3.Repeats', '').i32, {}, option)
          -- nested messages too, and lists that came with values are left as they are
          local o = pb.decode('vesk.test3.Outer', pb.encode('vesk.test3.Outer', {inner = {v = 1}}))
          eq(count(o.inners), 0, option)
          local t = pb.decode('vesk.test3.Tree', pb.encode('vesk.test3.Tree', {children = {{name = 'a'}}}))
          eq(#t.children, 1, option)
          eq(count(t.children[1].children), 0, option)
        end
        pb.option 'auto_default_values'
        -- proto2 keeps absent lists absent unless asked for
        eq(pb.decode('vesk.test2.Person', '').scores, nil)
        pb.option 'no_default_values'
        eq(pb.decode('vesk.test3.Repeats', '').i32, nil)
        pb.option 'auto_default_values'
    )"),
              "");
}

// A decoded table carries one extra key per oneof, named after the oneof and holding the name of
// the member that was set. Choice has two of them, body and other, so the keys must not be mixed
// up, and the optional field maybe must not produce a key at all.
TEST_F(PbCompat, OneofNameTellsWhichMemberIsSet) {
    vesk::test3::Choice c;
    c.set_code(0); // a member set to zero is still the member set
    setBytes("CODE_ZERO", c.SerializeAsString());
    // Joining two encoded messages gives one valid message in which later fields win: text 'x'
    // comes first and code 9 second, so text has to vanish and body has to read 'code'. The same
    // replacement applies when the target table already held a member. The count of 6 from
    // pb.unpack is one result for each of id, text, at, code, maybe and flag, with nil for the
    // absent ones and nothing for the oneof names.
    EXPECT_EQ(run(R"(
        local C = 'vesk.test3.Choice'
        local function describe(m)
          if m.body == 'text' then return 'text ' .. m.text
          elseif m.body == 'at' then return 'at ' .. m.at.x
          elseif m.body == 'code' then return 'code ' .. m.code
          end
          return 'none'
        end
        eq(describe(pb.decode(C, pb.encode(C, {text = 'hi'}))), 'text hi')
        eq(describe(pb.decode(C, pb.encode(C, {at = {x = 4}}))), 'at 4')
        eq(describe(pb.decode(C, CODE_ZERO)), 'code 0')
        eq(describe(pb.decode(C, pb.encode(C, {id = 3}))), 'none')
        eq(pb.decode(C, pb.encode(C, {flag = false})).other, 'flag', 'each oneof names its own member')
        eq(pb.decode(C, pb.encode(C, {maybe = 1})), {id = 0, maybe = 1}, 'proto3 optional is no oneof')
        -- the member read last wins, and the name follows it
        local both = pb.encode(C, {text = 'x'}) .. pb.encode(C, {code = 9})
        eq(pb.decode(C, both), {id = 0, code = 9, body = 'code'})
        -- decoding into a table that held another member
        eq(pb.decode(C, pb.encode(C, {text = 'new'}), {code = 1, body = 'code'}), {id = 0, text = 'new', body = 'text'})
        -- the name key is not a field: encoding ignores it
        eq(pb.encode(C, {body = 'text', text = 'x'}), pb.encode(C, {text = 'x'}))
        eq(pb.decode('vesk.test2.Person', pb.encode('vesk.test2.Person', {id = 1, name = 'n', phone = '1'})).contact, 'phone')
        -- pb.unpack gives the fields only
        eq(select('#', pb.unpack(C, both)), 6)
    )"),
              "");
}

// pb.fields and pb.field work on enums as they do on messages, giving name and number pairs. The
// lookup takes either a name or a number, with or without the leading dot on the type, and gives
// nil for a value the enum lacks.
TEST_F(PbCompat, EnumsAnswerFieldsAndField) {
    // DARK is listed last with -3, so the rows follow the declaration and not the numbers. For
    // Alias two names share the number 1, and an iteration keyed by number would lose one of them.
    EXPECT_EQ(run(R"(
        local rows = {}
        for name, number in pb.fields('vesk.common.Color') do rows[#rows + 1] = name .. '=' .. number end
        eq(rows, {'COLOR_NONE=0', 'RED=1', 'GREEN=2', 'DARK=-3'})
        eq({pb.field('vesk.common.Color', 'GREEN')}, {'GREEN', 2})
        eq({pb.field('.vesk.common.Color', -3)}, {'DARK', -3})
        eq(pb.field('vesk.common.Color', 'NOPE'), nil)
        eq(pb.field('vesk.common.Color', 7), nil)
        rows = {}
        for name, number in pb.fields('vesk.test2.Alias') do rows[#rows + 1] = name .. '=' .. number end
        eq(rows, {'A_ONE=1', 'A_UNO=1', 'A_TWO=2'}, 'aliases are listed as declared')
    )"),
              "");
}

// A_ONE and A_UNO are both number 1, so the wire cannot tell them apart and decoding has to settle
// on one name, the one declared last.
TEST_F(PbCompat, EnumAliasesDecodeToTheLastName) {
    vesk::test2::Aliased a;
    a.set_a(vesk::test2::A_ONE);
    a.add_list(vesk::test2::A_UNO);
    a.add_list(vesk::test2::A_TWO);
    setBytes("WIRE", a.SerializeAsString());
    // The list was filled with A_UNO and A_TWO and the single field with A_ONE; on the wire these
    // are 1, 2 and 1. Decoding therefore gives A_UNO for the single field too, while encoding
    // either name writes the same bytes.
    EXPECT_EQ(run(R"(
        eq(pb.decode('vesk.test2.Aliased', WIRE), {a = 'A_UNO', list = {'A_UNO', 'A_TWO'}})
        eq(pb.enum('vesk.test2.Alias', 1), 'A_UNO')
        eq(pb.enum('vesk.test2.Alias', 'A_ONE'), 1, 'every name still encodes')
        eq(pb.encode('vesk.test2.Aliased', {a = 'A_ONE'}), pb.encode('vesk.test2.Aliased', {a = 'A_UNO'}))
    )"),
              "");
}

// Clearing a type leaves the fields that refer to it without a known type. Decoding passes over
// such a field by its wire type and goes on with the ones after it, whereas encoding refuses it,
// since there is no way to write the value.
TEST_F(PbCompat, FieldsOfTypesNotLoadedAreSkippedOnDecode) {
    vesk::test3::Outer o;
    o.mutable_inner()->set_v(1);
    // This value is of the type that the script clears first, so it is expected to be missing from
    // the decoded table while inner stays.
    o.mutable_where()->set_x(5);
    vesk::test3::Maps m;
    (*m.mutable_points())[1].set_x(1);
    (*m.mutable_counts())["a"] = 2;
    vesk::test2::Person p;
    p.set_id(1);
    p.set_name("n");
    // A group has no length in front of it, only a start and an end tag, so skipping it means
    // walking its fields up to the end tag. The email is there to show that reading resumes in the
    // right place.
    p.mutable_extra()->set_a(3);
    p.set_email("e");
    setBytes("OUTER", o.SerializeAsString());
    setBytes("MAPS", m.SerializeAsString());
    setBytes("PERSON", p.SerializeAsString());
    // The order matters: the Point type goes before the first decode, the Extra type only before
    // the Person. In the last check the bytes 10, 2 are field 1 with a length of 2, and 16, 1 are
    // field 2 of the inner message with the value 1, so an unloaded neighbour does not disturb the
    // fields that are known.
    EXPECT_EQ(run(R"(
        pb.clear('vesk.common.Point')
        eq(pb.decode('vesk.test3.Outer', OUTER), {inner = {kind = 'K0', v = 1}, inners = {}})
        eq(pb.decode('vesk.test3.Maps', MAPS).points, {}, 'entries whose value type is not loaded')
        eq(pb.decode('vesk.test3.Maps', MAPS).counts, {a = 2})
        pb.clear('vesk.test2.Person.Extra')
        eq(pb.decode('vesk.test2.Person', PERSON), {id = 1, name = 'n', email = 'e'}, 'a group of a cleared type')
        -- encoding such a field is an error that names it
        fails("type .vesk.common.Point of field 'where' of .vesk.test3.Outer is not loaded",
              pb.encode, 'vesk.test3.Outer', {where = {x = 1}})
        fails("field 'extra' of .vesk.test2.Person is not loaded", pb.encode, 'vesk.test2.Person', {extra = {}})
        eq(pb.encode('vesk.test3.Outer', {inner = {v = 1}}), '\10\2\16\1', 'the other fields still encode')
    )"),
              "");
}

// Extension fields are read and written under their short names, as if they had been declared in
// the message. The C++ side fills singular, repeated, message and nested-scope extensions, and the
// Lua result has to reproduce its bytes.
TEST_F(PbCompat, ExtensionsEncodeAndDecode) {
    setBytes("EXT", readFileBytes(schemaPath("ext.pb")));
    vesk::ext::Base b;
    b.set_id(1);
    b.SetExtension(vesk::ext::level, 7);
    b.AddExtension(vesk::ext::tags, "a");
    b.AddExtension(vesk::ext::tags, "b");
    b.MutableExtension(vesk::ext::child)->set_id(2);
    // The child is a Base as well and carries an extension of its own, so the extensions must also
    // be known to the nested decode.
    b.MutableExtension(vesk::ext::child)->SetExtension(vesk::ext::level, 8);
    b.AddExtension(vesk::ext::scores, 5);
    b.AddExtension(vesk::ext::scores, -6);
    b.SetExtension(vesk::ext::Scope::note, "n");
    const std::string wire = b.SerializeAsString();
    setBytes("WIRE", wire);
    // encode_order is needed for the byte comparison below, because the order in which pairs walks
    // a Lua table is not defined. It is switched off again so that the second script starts from
    // the usual setting.
    EXPECT_EQ(run(R"(
        assert(pb.load(EXT))
        local t = pb.decode('vesk.ext.Base', WIRE)
        eq(t, {id = 1, level = 7, tags = {'a', 'b'}, child = {id = 2, level = 8}, scores = {5, -6}, note = 'n'})
        eq({pb.field('vesk.ext.Base', 'level')}, {'level', 100, 'int32', nil, 'optional'})
        eq({pb.field('vesk.ext.Base', 150)}, {'note', 150, 'string', nil, 'optional'})
        eq(select(4, pb.field('vesk.ext.Base', 'big')), -7, 'declared default of an extension')
        pb.option 'encode_order'
        OUT = pb.encode('vesk.ext.Base', t)
        pb.option 'no_encode_order'
    )"),
              "");
    EXPECT_EQ(getBytes("OUT"), wire);
    vesk::ext::Base back;
    // This goes beyond the equal bytes: it shows that the C++ class recognises the numbers as its
    // own extensions instead of keeping them as unknown fields. The script after it counts 7
    // fields: id, level, tags, child, scores, note and big.
    ASSERT_TRUE(back.ParseFromString(getBytes("OUT")));
    EXPECT_TRUE(MessageDifferencer::Equals(back, b)) << back.DebugString();
    EXPECT_EQ(back.GetExtension(vesk::ext::Scope::note), "n");
    // Loading the schema again keeps one copy of each extension; clearing one field drops it.
    EXPECT_EQ(run(R"(
        assert(pb.load(EXT))
        local n = 0
        for name in pb.fields('vesk.ext.Base') do n = n + 1 end
        eq(n, 7)
        pb.clear('vesk.ext.Base', 'level')
        eq(pb.field('vesk.ext.Base', 'level'), nil)
        eq(pb.decode('vesk.ext.Base', WIRE).level, nil, 'an unknown field now')
        pb.clear('vesk.ext.Base', 'id')
        eq(pb.decode('vesk.ext.Base', WIRE).id, nil, 'a declared field can go too')
        eq(pb.decode('vesk.ext.Base', WIRE).note, 'n')
        pb.clear('vesk.ext.Base', 'nope') -- nothing to drop
    )"),
              "");
}

// The same bytes serve twice: they are loaded as a schema and then decoded as a FileDescriptorSet
// message. Custom options are extensions of the descriptor messages, so they only show up by name
// if the loaded extensions are attached to those types.
TEST_F(PbCompat, CustomOptionsOfDescriptorsDecode) {
    const std::string ext = readFileBytes(schemaPath("ext.pb"));
    setBytes("EXT", ext);
    EXPECT_EQ(run(R"(
        assert(pb.load(EXT))
        local set = pb.decode('google.protobuf.FileDescriptorSet', EXT)
        local file
        for _, f in ipairs(set.file) do if f.name == 'ext.proto' then file = f end end
        assert(file, 'ext.proto in the set')
        local tagged
        for _, m in ipairs(file.message_type) do if m.name == 'Tagged' then tagged = m end end
        eq(tagged.options.cached, true)
        eq(tagged.field[1].options.label_text, 'the x')
        eq(tagged.field[1].options.weight, 3)
        eq(tagged.field[2].options.label_text, 'the y')
        eq(tagged.field[2].options.weight, nil)
    )"),
              "");
    // An extension loaded before the type it extends attaches when that type comes.
    setBytes("EXT_ALONE", readFileBytes(schemaPath("ext_alone.pb")));
    // The descriptor schema is kept apart so that the script can load it second, after the
    // extensions that refer to it.
    setBytes("DESCRIPTOR", readFileBytes(schemaPath("descriptor.pb")));
    // pb.state(nil) starts an empty type database, while the Lua globals such as EXT stay. The nil
    // from pb.type proves that the extended type is really absent at the time the extensions are
    // loaded. The return inside the loops ends the whole chunk on success; reaching the last line
    // means that Tagged was not found, and the error makes run() report it.
    EXPECT_EQ(run(R"(
        pb.state(nil)
        assert(pb.load(EXT_ALONE))
        eq(pb.type('google.protobuf.FieldOptions'), nil)
        assert(pb.load(DESCRIPTOR))
        local set = pb.decode('google.protobuf.FileDescriptorSet', EXT)
        for _, f in ipairs(set.file) do
          if f.name == 'ext.proto' then
            for _, m in ipairs(f.message_type) do
              if m.name == 'Tagged' then eq(m.field[1].options.label_text, 'the x') return end
            end
          end
        end
        error('Tagged not found')
    )"),
              "");
}

// The three int64 options must govern enum numbers, the conv functions and slice.unpack alike, not
// just 64-bit message fields. Going the other way, the "#" strings must be accepted as input under
// whichever option is set.
TEST_F(PbCompat, Int64OptionsApplyEverywhere) {
    // Field 12 is the color. The low 32 bits of (1 << 40) - 7 are 0xFFFFFFF9, which is -7 as an
    // int32, and -7 seen as unsigned 64 bits is 18446744073709551609. Zigzag values can be
    // followed the same way: decode_sint32(3) is -2, shown as 2^64 - 2, while decode_sint32(4) is
    // 2 and stays an integer. -2.0 has the bit pattern 0xC000000000000000, which explains both of
    // its text forms.
    EXPECT_EQ(run(R"(
        local big = buffer.pack('vU', (12 << 3) | 0, (1 << 40) - 7) -- an enum number no enum has: int32 -7
        local small = buffer.pack('vv', (12 << 3) | 0, 42)
        local wide = buffer.pack('I U J X Y q v', math.mininteger, -1, math.mininteger, -1, math.mininteger, -1, -1)
        local function readAll()
          return {slice.unpack(wide, 'I U J X Y q v')}
        end
        pb.option 'int64_as_string'
        eq(pb.decode('vesk.test3.Scalars', big).color, '#18446744073709551609')
        eq(pb.decode('vesk.test3.Scalars', small).color, 42)
        eq(conv.decode_sint64('#0xFFFFFFFFFFFFFFFE'), '#9223372036854775807')
        eq(conv.encode_sint64(math.mininteger), '#18446744073709551615')
        eq(conv.encode_sint64(-1), 1, 'small values stay integers')
        eq(conv.encode_double(-2.0), '#13835058055282163712')
        eq(conv.decode_sint32(3), '#18446744073709551614', 'a negative 32-bit result too')
        eq(conv.decode_sint32(4), 2)
        eq(readAll(), {'#-9223372036854775808', '#18446744073709551615', '#-9223372036854775808',
                       '#18446744073709551615', '#-9223372036854775808', '#18446744073709551615',
                       '#18446744073709551615'})
        eq(slice.unpack(buffer.pack('I', 5), 'I'), 5)
        pb.option 'int64_as_hexstring'
        eq(pb.decode('vesk.test3.Scalars', big).color, '#0xFFFFFFFFFFFFFFF9')
        eq(conv.encode_double(-2.0), '#0xC000000000000000')
        eq(readAll()[1], '#0x8000000000000000')
        pb.option 'int64_as_number'
        eq(pb.decode('vesk.test3.Scalars', big).color, -7)
        eq(readAll(), {math.mininteger, -1, math.mininteger, -1, math.mininteger, -1, -1})
        -- every call accepts the "#" forms
        eq(conv.encode_int32('#-1'), -1)
        eq(conv.encode_uint32('#0xFFFFFFFF'), 4294967295)
        eq(conv.decode_sint32('#3'), -2)
        eq(conv.encode_sint64('#-1'), 1)
        eq(conv.decode_sint64('#1'), -1)
        eq(conv.decode_float('#0x3FC00000'), 1.5)
        eq(conv.decode_double('#0xC000000000000000'), -2.0)
        eq(buffer.pack('U', '#18446744073709551615'), buffer.pack('U', -1))
    )"),
              "");
}

// An encode hook can replace a value before it is written, here turning 'rouge' into 'RED'.
// Registering one has no effect until enable_enchooks is set, so the first encode still has to
// fail on the unknown name.
TEST_F(PbCompat, EncodeHooksRunForEnumTypes) {
    // The bytes 96, 2 are the tag of field 12 (12 << 3) and the number of GREEN. List elements and
    // map values have to pass through the hook as well. With the option on, five names reach it
    // (rouge, RED, GREEN, rouge, rouge), which is the lower bound checked at the end.
    EXPECT_EQ(run(R"(
        local S = 'vesk.test3.Scalars'
        local seen = {}
        pb.encode_hook('vesk.common.Color', function(v) seen[#seen + 1] = v; if v == 'rouge' then return 'RED' end end)
        fails("unknown value 'rouge'", pb.encode, S, {color = 'rouge'})
        pb.option 'enable_enchooks'
        eq(pb.encode(S, {color = 'rouge'}), pb.encode(S, {color = 'RED'}))
        eq(pb.encode(S, {color = 'GREEN'}), '\96\2', 'a hook returning nothing keeps the value')
        eq(pb.decode('vesk.test3.Repeats', pb.encode('vesk.test3.Repeats', {colors = {'rouge', 2}})).colors, {'RED', 'GREEN'})
        eq(pb.decode('vesk.test3.Maps', pb.encode('vesk.test3.Maps', {flags = {[true] = 'rouge'}})).flags, {[true] = 'RED'})
        assert(#seen >= 5)
        pb.option 'disable_enchooks'
    )"),
              "");
}

// Scripts call pb.unpack with the type name and the data in either order, and both must give the
// same values. pb.pack takes its values in field order, so the nils stand for the absent at and
// code.
TEST_F(PbCompat, UnpackTakesTheTypeFirstOrSecond) {
    // The range arguments count like Lua string positions. In 'xx' .. bytes .. 'yy' the data
    // starts at 3, and -3 is its last byte because -1 and -2 are the two y. An unknown type must
    // be reported in both orders and not be mistaken for data.
    EXPECT_EQ(run(R"(
        local C = 'vesk.test3.Choice'
        local bytes = pb.pack(C, 7, 'hi', nil, nil, 3)
        eq({pb.unpack(C, bytes)}, {7, 'hi', nil, nil, 3, nil})
        eq({pb.unpack(bytes, C)}, {7, 'hi', nil, nil, 3, nil})
        local framed = 'xx' .. bytes .. 'yy'
        eq(pb.unpack(C, framed, 3, -3), 7)
        eq(pb.unpack(framed, C, 3, -3), 7)
        eq(pb.unpack(C, slice.new(bytes)), 7)
        eq(pb.unpack(C, buffer.new(bytes)), 7)
        fails("type 'vesk.Nope' does not exist", pb.unpack, 'vesk.Nope', bytes)
        fails('does not exist', pb.unpack, bytes, 'vesk.Nope')
    )"),
              "");
}

// The iterators keep no hidden position: each step finds its place from the state and the name
// passed in. Scripts that call them by hand, restart them or continue from a name therefore work,
// and a name that does not exist ends the iteration with nil.
TEST_F(PbCompat, TypeAndFieldIteratorsFollowTheirArguments) {
    // After 'code' comes 'maybe', whose number is 5, and after the last field comes nil. The total
    // of 22 and the first name depend on the schema files and the order they are loaded in, so
    // adding a type to one of them means changing the numbers here.
    EXPECT_EQ(run(R"(
        local names = {}
        for name in pb.types() do names[#names + 1] = name end
        assert(#names > 10)
        local it, state, first = pb.types()
        eq(first, nil)
        eq(it(state, first), names[1])
        eq(it(state, names[3]), names[4], 'continues after the name given')
        eq(names[1], '.vesk.test2.Defaults', 'load order: ' .. table.concat(names, ' '))
        eq(it(state, '.vesk.test2.Defaults'), '.vesk.test2.Person')
        eq(#names, 22, 'every type once (7 + 2 + 13 in the three files)')
        eq(it(state, names[#names]), nil)
        eq(it(state, '.vesk.Nope'), nil)
        local fit, tname, ffirst = pb.fields('vesk.test3.Choice')
        eq(tname, '.vesk.test3.Choice')
        eq(fit(tname, ffirst), 'id')
        eq(fit(tname, 'code'), 'maybe')
        eq(select(2, fit(tname, 'code')), 5)
        eq(fit(tname, 'flag'), nil)
        eq(fit(tname, 'nope'), nil)
        local eit, ename = pb.fields('vesk.common.Color')
        eq({eit(ename, 'RED')}, {'GREEN', 2})
    )"),
              "");
}

// Covers functions that scripts call directly: loading from a file, hex conversion, the modules
// used as constructors, packing without a buffer object, and switching states.
TEST_F(PbCompat, EntryPointsScriptsUse) {
    TempDir dir;
    setBytes("SCHEMA_FILE", dir.file("all.pb"));
    setBytes("BROKEN_FILE", dir.file("broken.pb"));
    setBytes("MISSING_FILE", dir.file("missing.pb"));
    {
        // Each stream is a temporary that is closed at the end of its statement, so both files are
        // complete on disk before the script opens them.
        std::ofstream(dir.file("all.pb"), std::ios::binary) << readFileBytes(schemaPath());
        // The tag 0x0a announces 5 bytes but only 3 follow, which makes the file a cut-off
        // message. The literal is split because the letters a, b and c are hex digits and would
        // otherwise be read as part of the \x05 escape.
        std::ofstream(dir.file("broken.pb"), std::ios::binary) << std::string("\x0a\x05"
                                                                              "abc",
                                                                              5);
    }
    // On success loadfile gives the position just after the last byte, hence #SCHEMA + 1; for the
    // broken file the 2 is the position of the length byte. 'a bc' counts as three digits because
    // the blank is ignored, so it fails as an odd number. The varint 300 is the bytes 172, 2 (44
    // with the continuation bit, then 2 times 128), followed by the length 2 and 'hi'. The state
    // saved in st still holds its types after another one has been made current.
    EXPECT_EQ(run(R"(
        -- pb.loadfile
        pb.state(nil)
        eq({pb.loadfile(SCHEMA_FILE)}, {true, #SCHEMA + 1})
        eq(pb.decode('vesk.common.Point', '\8\1').x, 1)
        eq({pb.loadfile(BROKEN_FILE)}, {false, 2})
        fails('missing.pb', pb.loadfile, MISSING_FILE)
        -- pb.fromhex, the inverse of pb.tohex
        local all = {}
        for i = 0, 255 do all[#all + 1] = string.char(i) end
        all = table.concat(all)
        eq(pb.fromhex(pb.tohex(all)), all)
        eq(pb.fromhex('0a01ff'), '\10\1\255')
        eq(pb.fromhex(''), '')
        fails("invalid hex digit 'g' at position 2", pb.fromhex, '0g')
        fails('odd number of hex digits', pb.fromhex, 'abc')
        fails('odd number of hex digits', pb.fromhex, 'a bc')
        -- the modules called as constructors
        local b = buffer('ab', 'c')
        eq(b:result(), 'abc')
        local s = slice('xabcx', 2, -2)
        eq(s:result(), 'abc')
        -- module-level pack, tohex and unpack on plain strings
        eq(buffer.pack('vs', 300, 'hi'), '\172\2\2hi')
        eq(buffer.tohex('\1\2\3'), '01 02 03')
        eq(buffer.tohex('\1\2\3', 2), '02 03')
        eq({slice.unpack('\172\2\2hi', 'vs')}, {300, 'hi'})
        eq(s:tohex(), '61 62 63')
        eq(s:tohex(2, 2), '62')
        -- the state's setdefault
        local st = pb.state()
        local other = pb.state(nil)
        eq(pb.type('vesk.common.Point'), nil)
        local prev = st:setdefault()
        assert(rawequal(pb.state(), st))
        eq(pb.type('vesk.common.Point'), '.vesk.common.Point')
        fails('bad argument #1', st.setdefault, {})
    )"),
              "");
}

// Gathers small rules about map keys and default tables. The wrong key type is tried with
// encode_order both off and on, because sorted output has to order the keys first and must still
// end in the same error.
TEST_F(PbCompat, SmallerDifferences) {
    // A table with the keys 'a' and 2 mixes strings and numbers, which Lua itself cannot compare.
    // The reverse is allowed: '5' is taken as the integer key 5. The bytes 8, 1 give i32 one
    // element, and the metatable of that list is the '*array' defaults table, so a key added there
    // is visible through it. For proto2, fields without a declared default, such as level2 and si,
    // have no entry.
    EXPECT_EQ(run(R"(
        -- a number key in a string-keyed map is an error
        fails("string expected for field 'key'", pb.encode, 'vesk.test3.Maps', {counts = {[1] = 2}})
        pb.option 'encode_order'
        fails("string expected for field 'key'", pb.encode, 'vesk.test3.Maps', {counts = {a = 1, [2] = 2}})
        pb.option 'no_encode_order'
        eq(pb.encode('vesk.test3.Maps', {names = {['5'] = 'five'}}), pb.encode('vesk.test3.Maps', {names = {[5] = 'five'}}),
           'integer keys still take numeric strings')
        -- the tables for decoded arrays and maps start empty
        pb.state(nil)
        assert(pb.load(SCHEMA))
        eq(pb.defaults('*array'), {})
        eq(pb.defaults('*map'), {})
        pb.defaults('*array').kind = 'array'
        eq(getmetatable(pb.decode('vesk.test3.Repeats', '\8\1').i32).kind, 'array', 'changing it takes effect')
        -- proto2 default tables hold the declared defaults only
        local d = pb.defaults('vesk.test2.Defaults')
        eq(d.i32, -42)
        eq(d.level2, nil)
        eq(d.si, nil)
        eq(pb.defaults('vesk.test2.Person').id, nil)
    )"),
              "");
}

} // namespace
} // namespace vesk::testing
