// The "pb" module's schema, type, option and state calls.
#include "PbTestSupport.h"

#include "engine/lua/State.h"
#include "engine/pb/PbModules.h"

#include <google/protobuf/descriptor.pb.h>

namespace vesk::testing {
namespace {

// Checks how the pb module answers questions about loaded types, how its options and default
// tables shape decoded messages, and how schemas are loaded, cleared and swapped. Most tests run a
// Lua script in the fixture's state, where SCHEMA holds the serialized test schema, and compare
// values with eq. Loaded types and options live in the current pb state and outlast a single call,
// so the scripts switch options back before they check something else. The last two tests skip the
// fixture and set up their own Lua states to check that the modules can be found by require.
class PbModule : public PbLuaTest {};

TEST_F(PbModule, TypesAndTypeInformation) {
    // Names come back in full with a leading dot, and lookups accept them with or without it.
    // There is no search through packages: 'Scalars' is looked up as '.Scalars', which does not
    // exist. The braces around pb.type collect its three results into one table for comparison.
    EXPECT_EQ(run(R"(
        local seen = {}
        for name, base, kind in pb.types() do seen[name] = base .. ':' .. kind end
        eq(seen['.vesk.test3.Scalars'], 'Scalars:message')
        eq(seen['.vesk.common.Color'], 'Color:enum')
        eq(seen['.vesk.test3.Maps.CountsEntry'], 'CountsEntry:map')
        eq(seen['.vesk.test3.Outer.Inner.Kind'], 'Kind:enum')
        eq(seen['.vesk.test2.Person.Extra'], 'Extra:message')
        eq({pb.type('vesk.test3.Outer.Inner')}, {'.vesk.test3.Outer.Inner', 'Inner', 'message'})
        eq({pb.type('.vesk.common.Color')}, {'.vesk.common.Color', 'Color', 'enum'})
        eq(pb.type('vesk.test3.Nope'), nil)
        eq(pb.type('Scalars'), nil, 'a name without the dot is looked up as .name')
    )"),
              "");
}

TEST_F(PbModule, FieldsAndField) {
    // The iterator's default, oneof and index can be nil or a boolean, which table.concat rejects,
    // hence the tostring calls. Packed fields get the label 'packed' instead of 'repeated', and a
    // map shows as a repeated field of its entry type. Members of one oneof share its index, so
    // phone and pager both give 1. Comparing tables hides trailing nils, so select('#') checks
    // separately that a field outside any oneof still yields seven values.
    EXPECT_EQ(run(R"(
        local rows = {}
        for name, number, type, default, label, oneof, index in pb.fields('vesk.test2.Person') do
          rows[#rows + 1] = table.concat({name, number, type, tostring(default), label, tostring(oneof), tostring(index)}, ' ')
        end
        eq(rows, {
          'id 1 int32 nil required nil nil',
          'name 2 string nil required nil nil',
          'email 3 string nil optional nil nil',
          'scores 4 int32 nil repeated nil nil',
          'packed_scores 5 int32 nil packed nil nil',
          'level 6 .vesk.test2.Level nil optional nil nil',
          'extra 7 .vesk.test2.Person.Extra nil optional nil nil',
          'friends 10 .vesk.test2.Person.FriendsEntry nil repeated nil nil',
          'phone 11 string nil optional contact 1',
          'pager 12 int64 nil optional contact 1',
        })
        eq({pb.field('vesk.test2.Defaults', 'i32')}, {'i32', 1, 'int32', -42, 'optional'})
        eq({pb.field('vesk.test2.Defaults', 'b')}, {'b', 7, 'bool', true, 'optional'})
        eq({pb.field('vesk.test3.Choice', 'flag')}, {'flag', 6, 'bool', nil, 'optional', 'other', 2})
        eq(select('#', pb.field('vesk.test3.Choice', 'maybe')), 7)
        eq(select(6, pb.field('vesk.test3.Choice', 'maybe')), nil, 'proto3 optional is not a oneof')
        eq(pb.field('vesk.test3.Choice', 4), 'code', 'by number')
        eq(pb.field('vesk.test3.Choice', 'nope'), nil)
        eq(pb.field('vesk.test3.Nope', 'x'), nil)
        eq({pb.field('vesk.test3.Repeats', 'i32')}, {'i32', 1, 'int32', nil, 'packed'})
        eq({pb.field('vesk.test3.Repeats', 'unpacked')}, {'unpacked', 8, 'int32', nil, 'repeated'})
        fails("type 'vesk.Nope' does not exist", pb.fields, 'vesk.Nope')
    )"),
              "");
}

TEST_F(PbModule, TypefmtAndEnum) {
    // typefmt works in both directions and answers '!' for what it does not know, which includes
    // the name of an enum type, although a message type's name gives 'message'. In the slice
    // check, the first unpack('v') consumes the field tag; only then does 'J' stand at the value,
    // where zigzag stores -5 as 9.
    EXPECT_EQ(run(R"(
        local want = {double = 'F', float = 'f', int64 = 'I', uint64 = 'U', int32 = 'i', fixed64 = 'X', fixed32 = 'x',
          bool = 'b', string = 't', bytes = 's', message = 'S', uint32 = 'u', enum = 'v', sfixed32 = 'y',
          sfixed64 = 'Y', sint32 = 'j', sint64 = 'J', group = 'g'}
        for name, letter in pairs(want) do eq(pb.typefmt(name), letter, name) end
        -- and back: each letter gives its type's name
        for name, letter in pairs(want) do eq(pb.typefmt(letter), name, letter) end
        -- the types pb.field answers: a message type reads as 'message'
        eq(pb.typefmt(select(3, pb.field('vesk.test3.Outer', 'where'))), 'message')
        eq(pb.typefmt(select(3, pb.field('vesk.test3.Scalars', 'si64'))), 'J')
        for _, unknown in ipairs {'int8', '', 'd', 'q', 'c', '@', '.vesk.Nope', 'Z', '.vesk.common.Color'} do
          eq(pb.typefmt(unknown), '!', unknown)
        end
        -- the letters read what they stand for
        local slice = require 'pb.slice'
        local bytes = pb.encode('vesk.test3.Scalars', {si64 = -5})
        local s = slice.new(bytes)
        s:unpack('v')
        eq(s:unpack(pb.typefmt('sint64')), -5)
        eq(pb.enum('vesk.common.Color', 'DARK'), -3)
        eq(pb.enum('vesk.common.Color', -3), 'DARK')
        eq(pb.enum('.vesk.test2.Level', 10), 'HIGH')
        eq(pb.enum('vesk.common.Color', 99), nil)
        eq(pb.enum('vesk.common.Color', 'NOPE'), nil)
        eq(pb.enum('vesk.test3.Scalars', 1), nil, 'not an enum')
    )"),
              "");
}

TEST_F(PbModule, DefaultsTables) {
    // With only a name, pb.defaults reads the table; a second argument replaces it and returns the
    // previous one, and an explicit nil restores the generated table. The bytes '\16\1' set only
    // field 2, y, so x = 10 and the extra key must come from the user's table. The generated table
    // is cached, but it has to be rebuilt when an option changes what it contains, as
    // enum_as_value does for color. The metatable entries are removed at the end so that the last
    // decode shows plain arrays again.
    EXPECT_EQ(run(R"(
        local d = pb.defaults('vesk.test3.Choice')
        eq(d.id, 0)
        eq(d.text, nil, 'oneof members have no default')
        eq(d.maybe, nil, 'optional fields have no default')
        assert(rawequal(pb.defaults('vesk.test3.Choice'), d), 'cached')
        pb.option 'enum_as_value'
        eq(pb.defaults('vesk.test3.Scalars').color, 0, 'regenerated for other options')
        pb.option 'enum_as_name'
        eq(pb.defaults('vesk.test3.Scalars').color, 'COLOR_NONE')

        -- a user table replaces the generated one (copied into decoded messages)
        local prev = pb.defaults('vesk.common.Point', {x = 10, extra = 'e'})
        eq(prev.x, 0)
        eq(pb.decode('vesk.common.Point', '\16\1'), {x = 10, y = 1, extra = 'e'})
        pb.defaults('vesk.common.Point', nil)
        eq(pb.decode('vesk.common.Point', '\16\1'), {x = 0, y = 1})

        -- decoded arrays and maps get the "*array" / "*map" tables as metatables
        local am, mm = {kind = 'array'}, {kind = 'map'}
        eq(pb.defaults('*array', am), nil, 'nothing stored at first')
        pb.defaults('*map', mm)
        assert(rawequal(pb.defaults('*array'), am))
        local r = pb.decode('vesk.test3.Repeats', '\8\1')
        eq(getmetatable(r.i32).kind, 'array')
        local m = pb.decode('vesk.test3.Maps', '')
        eq(getmetatable(m.counts).kind, 'map', 'proto3: absent maps read as empty maps')
        eq(next(m.counts), nil)
        eq(getmetatable(pb.decode('vesk.test3.Repeats', '').pts).kind, 'array')
        pb.option 'no_default_values'
        eq(pb.decode('vesk.test3.Repeats', '').pts, nil, 'no defaults: absent')
        pb.option 'decode_default_array'
        eq(getmetatable(pb.decode('vesk.test3.Repeats', '').pts).kind, 'array', 'decode_default_array: empty arrays')
        eq(pb.decode('vesk.test2.Person', '').scores, {}, 'for proto2 too')
        pb.option 'no_decode_default_array'
        eq(pb.decode('vesk.test3.Repeats', '').pts, nil)
        pb.option 'auto_default_values'
        pb.defaults('*array', nil)
        pb.defaults('*map', nil)
        eq(getmetatable(pb.decode('vesk.test3.Repeats', '\8\1').i32), nil)
        fails('does not exist', pb.defaults, 'vesk.Nope')
    )"),
              "");
}

TEST_F(PbModule, DefaultMessagesStopAtRecursion) {
    // With this option an absent message field is filled with a message of defaults. Tree.parent
    // is itself a Tree, so filling it would never end; it stays nil while tree.data, of another
    // type, is filled.
    EXPECT_EQ(run(R"(
        pb.option 'decode_default_message'
        local t = pb.decode('vesk.test3.Outer', '')
        eq(t, {inner = {kind = 'K0', v = 0}, inners = {}, where = {x = 0, y = 0}})
        local tree = pb.decode('vesk.test3.Tree', '')
        eq(tree.parent, nil, 'a type does not default itself')
        eq(tree.data.i32, 0)
        local d = pb.decode('vesk.test2.Defaults', '')
        eq(d.next, nil)
        pb.option 'no_decode_default_message'
        eq(pb.decode('vesk.test3.Outer', '').inner, nil)
    )"),
              "");
}

TEST_F(PbModule, DecodeIntoATableMergesMessages) {
    // Decoding into an existing table leaves unrelated keys alone and appends to repeated fields.
    // The old element {v = 5} is not touched, so it gets no default kind, while the new one does.
    // Joining two encoded messages is the same as sending inner twice: v comes from the first copy
    // and kind from the second.
    EXPECT_EQ(run(R"(
        local t = {keep = true, inners = {{v = 5}}}
        local r = pb.decode('vesk.test3.Outer', pb.encode('vesk.test3.Outer', {inner = {v = 1}, inners = {{v = 6}}}), t)
        assert(rawequal(r, t))
        eq(t, {keep = true, inner = {kind = 'K0', v = 1}, inners = {{v = 5}, {kind = 'K0', v = 6}}})
        -- a message field seen twice merges, as protobuf says
        local twice = pb.encode('vesk.test3.Outer', {inner = {v = 1}}) .. pb.encode('vesk.test3.Outer', {inner = {kind = 'K1'}})
        eq(pb.decode('vesk.test3.Outer', twice).inner, {kind = 'K1', v = 1})
        eq(pb.decode('vesk.test3.Outer'), {inners = {}}, 'no data: an empty message (proto3: empty repeated fields)')
    )"),
              "");
}

// Fields of a table the caller gives, and of a decoded message once it has a
// metatable, are set by assignment: a __newindex sees every one of them.
// Singular scalars of each kind, varints of one, two, five and ten bytes,
// under both 64-bit options; bytes written by hand.
TEST_F(PbModule, DecodeReadsEveryScalarKind) {
    // Each piece is built with its length, because several contain zero bytes that would end a
    // plain literal. A negative int32 is sign-extended to 64 bits on the wire, so -5 takes ten
    // bytes after the tag. In the shortest multi-byte case, ac 02 is 0x2c + 2 * 128 = 300.
    const std::string bytes = std::string("\x28\xfb\xff\xff\xff\xff\xff\xff\xff\xff\x01", 11)   // i32 = -5
                              + std::string("\x40\x02", 2)                                      // b: 2 reads as true
                              + std::string("\x18\x80\xe4\x97\xd0\x12", 6)                      // i64 = 5000000000
                              + std::string("\x20\x81\x80\x80\x80\x80\x80\x80\x80\x80\x01", 11) // u64 = 2^63 + 1
                              + std::string("\x4a\x06h\xc3\xa9llo", 8)                          // s = "héllo"
                              + std::string("\x52\x03"
                                            "a\0b",
                                            5)                                          // by = "a\0b"
                              + std::string("\x58\xac\x02", 3)                          // u32 = 300
                              + std::string("\x09\x00\x00\x00\x00\x00\x00\xe4\x3f", 9); // d = 0.625
    setBytes("BYTES", bytes);
    // Lua integers are signed, so 2^63 + 1 reads as math.mininteger + 1; the string form keeps the
    // unsigned value, marked with '#'. The string option leaves the 32-bit fields as numbers. fx32
    // and color are not in the bytes and show the defaults.
    EXPECT_EQ(run(R"(
        local t = pb.decode('vesk.test3.Scalars', BYTES)
        eq(t.i32, -5); eq(t.b, true); eq(t.i64, 5000000000); eq(t.u64, math.mininteger + 1)
        eq(t.s, 'h\xc3\xa9llo'); eq(t.by, 'a\0b'); eq(t.u32, 300); eq(t.d, 0.625)
        eq(t.fx32, 0); eq(t.color, 'COLOR_NONE')
        pb.option 'int64_as_string'
        local s = pb.decode('vesk.test3.Scalars', BYTES)
        pb.option 'int64_as_number'
        eq(s.i32, -5); eq(s.i64, '#5000000000'); eq(s.u64, '#9223372036854775809'); eq(s.u32, 300)
    )"),
              "");
}

// Elements of a repeated message field in runs broken by other fields, and
// the entries of a map of messages: each keeps its place.
TEST_F(PbModule, DecodeKeepsRepeatedMessagesInOrder) {
    // A zero-length element is still an element and must become a message of defaults, not be
    // dropped. The two packed runs of i32 must join into one array although other fields stand
    // between them. The explicit 25 is needed because of the zero length byte.
    setBytes("REPEATS", std::string("\x3a\x02\x08\x01" // pts {x = 1}
                                    "\x3a\x00"         // pts {}
                                    "\x3a\x02\x08\x04" // pts {x = 4}
                                    "\x0a\x02\x07\x08" // i32 packed 7, 8
                                    "\x3a\x02\x10\x03" // pts {y = 3}
                                    "\x3a\x02\x08\x02" // pts {x = 2}
                                    "\x0a\x01\x09",    // i32 9
                                    25));
    // Each entry is a small message with the key in field 1 and the value in field 2. The second
    // has an empty value, which must still create points[2].
    setBytes("MAPS", std::string("\x1a\x06\x08\x01\x12\x02\x08\x05" // points[1] = {x = 5}
                                 "\x1a\x04\x08\x02\x12\x00",        // points[2] = {}
                                 14));
    EXPECT_EQ(run(R"(
        local r = pb.decode('vesk.test3.Repeats', REPEATS)
        eq(r.pts, {{x = 1, y = 0}, {x = 0, y = 0}, {x = 4, y = 0}, {x = 0, y = 3}, {x = 2, y = 0}})
        eq(r.i32, {7, 8, 9})
        local m = pb.decode('vesk.test3.Maps', MAPS)
        eq(m.points, {[1] = {x = 5, y = 0}, [2] = {x = 0, y = 0}})
    )"),
              "");
}

TEST_F(PbModule, DecodeAssignsThroughMetatables) {
    // A __newindex runs only for keys the table lacks, so each field is recorded on its first
    // assignment, and rawset stores it without calling the handler again. Handlers made earlier
    // write to the new list after seen = {}, since they share the variable and not the table. In
    // the last part b is missing from the list because it was set before the defaults table became
    // the metatable; the empty arrays follow after it.
    EXPECT_EQ(run(R"(
        local seen = {}
        local function recorder() return {__newindex = function(t, k, v) seen[#seen + 1] = k; rawset(t, k, v) end} end
        local t = setmetatable({}, recorder())
        pb.decode('vesk.common.Point', pb.encode('vesk.common.Point', {x = 3}), t)
        eq(seen, {'x', 'y'}, 'the field read, then the default')
        eq(t, {x = 3, y = 0})
        seen = {}
        local r = setmetatable({}, recorder())
        pb.decode('vesk.test3.Repeats', pb.encode('vesk.test3.Repeats', {i32 = {1, 2}, s = {'a'}}), r)
        eq(seen, {'i32', 's', 'si64', 'd', 'fx32', 'b', 'pts', 'unpacked', 'colors', 'u64'},
           'the arrays read, then the empty ones in field order')
        eq(r.i32, {1, 2})
        -- under use_default_metatable the defaults table is the message's
        -- metatable before the empty arrays are set
        seen = {}
        local d = recorder()
        d.__index = d
        pb.defaults('vesk.test3.Repeats', d)
        pb.option 'use_default_metatable'
        local m = pb.decode('vesk.test3.Repeats', pb.encode('vesk.test3.Repeats', {b = {true}}))
        pb.option 'auto_default_values'
        pb.defaults('vesk.test3.Repeats', nil)
        assert(rawequal(getmetatable(m), d))
        eq(seen, {'i32', 'si64', 'd', 'fx32', 's', 'pts', 'unpacked', 'colors', 'u64'}, 'the empty arrays, by assignment')
        eq(m.b, {true})
    )"),
              "");
}

TEST_F(PbModule, PackAndUnpack) {
    // pack takes values by field position and skips nil; the 0 for maybe is still written, since
    // an optional field distinguishes zero from absent. unpack returns one value per field, so the
    // count is 6 although the last one is nil. The range works as in string.sub: 3 to -3 drops the
    // two bytes added at each end.
    EXPECT_EQ(run(R"(
        local bytes = pb.pack('vesk.test3.Choice', 7, nil, {x = 1}, nil, 0)
        pb.option 'encode_order'
        eq(bytes, pb.encode('vesk.test3.Choice', {id = 7, at = {x = 1}, maybe = 0}), 'pack writes in field order')
        pb.option 'no_encode_order'
        eq({pb.unpack(bytes, 'vesk.test3.Choice')}, {7, nil, {x = 1, y = 0}, nil, 0, nil})
        eq(select('#', pb.unpack(bytes, 'vesk.test3.Choice')), 6)
        local two = 'xx' .. bytes .. 'yy'
        eq(pb.unpack(two, 'vesk.test3.Choice', 3, -3), 7, 'a range of the data')
        eq((pb.unpack(pb.pack('vesk.test3.Repeats', {1, 2}), 'vesk.test3.Repeats')), {1, 2})
    )"),
              "");
}

TEST_F(PbModule, OptionsAndErrorsOnMisuse) {
    // An enum name is no message type, so decode reports it as not existing. A value given as the
    // third argument of decode must be a table to fill. In the hex check, \255 followed by a space
    // gives two bytes, FF and 20.
    EXPECT_EQ(run(R"(
        fails("unknown option 'no_such'", pb.option, 'no_such')
        fails("type 'vesk.Nope' does not exist", pb.encode, 'vesk.Nope', {})
        fails("type 'vesk.Nope' does not exist", pb.decode, 'vesk.Nope', '')
        fails("does not exist", pb.decode, 'vesk.common.Color', '')
        fails('table expected', pb.encode, 'vesk.common.Point', 5)
        fails('string, slice or buffer', pb.decode, 'vesk.common.Point', {})
        fails('bad argument #3', pb.decode, 'vesk.common.Point', '', 5)
        eq(pb.tohex('\0\1\255 '), '00 01 FF 20')
        eq(pb.tohex(''), '')
    )"),
              "");
}

TEST_F(PbModule, ClearAndStates) {
    // Clearing one type leaves the types that refer to it usable until a value of the cleared type
    // is needed: Outer encodes inner but not where, and loading the schema again restores the
    // link. pb.state() only reads the current state, while pb.state(nil) installs an empty one and
    // pb.state(s) switches to s; both return the state they replace. The bytes '\48\5' are level =
    // 5, which reads as 'MID' or 5 depending on the options of the state in use.
    EXPECT_EQ(run(R"(
        pb.clear('vesk.common.Point')
        eq(pb.type('vesk.common.Point'), nil)
        fails('does not exist', pb.encode, 'vesk.common.Point', {})
        fails('is not loaded', pb.encode, 'vesk.test3.Outer', {where = {}})
        eq(pb.encode('vesk.test3.Outer', {inner = {v = 1}}), '\10\2\16\1', 'other types still work')
        assert(pb.load(SCHEMA))
        eq(pb.encode('vesk.test3.Outer', {where = {x = 1}}), '\26\2\8\1')

        local count = 0
        for _ in pb.types() do count = count + 1 end
        assert(pb.load(SCHEMA))
        local again = 0
        for _ in pb.types() do again = again + 1 end
        eq(again, count, 'loading twice keeps one copy of each type')

        local old = pb.state(nil)
        assert(tostring(old):find('pb.State', 1, true))
        eq(pb.type('vesk.common.Point'), nil, 'a fresh state is empty')
        assert(pb.load(SCHEMA))
        pb.option 'enum_as_value'
        local fresh = pb.state(old)
        assert(rawequal(pb.state(), old))
        eq(pb.decode('vesk.test2.Person', '\48\5').level, 'MID', 'options belong to the state')
        pb.state(fresh)
        eq(pb.decode('vesk.test2.Person', '\48\5').level, 5)
        pb.state(old)

        pb.clear()
        local n = 0
        for _ in pb.types() do n = n + 1 end
        eq(n, 0)
        fails('bad argument #1', pb.state, {})
    )"),
              "");
}

TEST_F(PbModule, IteratorsSurviveClearing) {
    // The iterator is created and advanced once before the clear. Its next call must notice that
    // the type is gone and end the loop instead of reading the old fields.
    EXPECT_EQ(run(R"(
        local it = pb.fields('vesk.test3.Scalars')
        eq(it(), 'd')
        pb.clear()
        eq(it(), nil)
        local types = pb.types()
        eq(types(), nil)
    )"),
              "");
}

// Schemas without their imports load; the missing types read as not loaded.
TEST_F(PbModule, SchemaWithoutImports) {
    setBytes("ALONE", readFileBytes(schemaPath("test3_alone.pb")));
    // The fifth value of pack lands in i32, the fifth field. '\58\0' is an empty element of pts:
    // while Point is unknown it is skipped without disturbing the i32 that follows, and once the
    // full schema is loaded the same bytes give an element. '\96\2' likewise changes from the
    // number 2 to 'GREEN'. Encoding cannot skip in the same way and raises an error that names the
    // missing type.
    EXPECT_EQ(run(R"(
        pb.state(nil)
        assert(pb.load(ALONE))
        eq(pb.type('vesk.common.Point'), nil)
        local t = pb.decode('vesk.test3.Scalars', pb.pack('vesk.test3.Scalars', nil, nil, nil, nil, 5))
        eq(t.i32, 5)
        eq(pb.decode('vesk.test3.Scalars', '\96\2').color, 2, 'an enum of an unloaded type reads as a number')
        eq(pb.decode('vesk.test3.Repeats', '\58\0\8\1').pts, {}, 'values of a message type not loaded are skipped')
        eq(pb.decode('vesk.test3.Repeats', '\58\0\8\1').i32, {1})
        fails("type .vesk.common.Point of field 'pts' of .vesk.test3.Repeats is not loaded", pb.encode, 'vesk.test3.Repeats', {pts = {{}}})
        fails("unknown value 'RED'", pb.encode, 'vesk.test3.Scalars', {color = 'RED'})
        assert(pb.load(SCHEMA))
        eq(pb.decode('vesk.test3.Repeats', '\58\0').pts, {{x = 0, y = 0}})
        eq(pb.decode('vesk.test3.Scalars', '\96\2').color, 'GREEN')
    )"),
              "");
}

// Serializes the descriptors, in the given order, into the file set format that pb.load reads.
// Each file is a record of its own, so the bytes for one file are also the beginning of those for
// that file followed by others.
std::string fileSet(const std::vector<google::protobuf::FileDescriptorProto>& files) {
    google::protobuf::FileDescriptorSet set;
    for (const auto& f : files) *set.add_file() = f;
    return set.SerializeAsString();
}

TEST_F(PbModule, MalformedSchemasReportThePosition) {
    const std::string good = readFileBytes(schemaPath());
    // A semantically broken file (two fields with one number) after a good one.
    google::protobuf::FileDescriptorProto ok, bad;
    ok.set_name("ok.proto");
    ok.set_package("okpkg");
    ok.add_message_type()->set_name("Fine");
    bad.set_name("bad.proto");
    bad.set_package("badpkg");
    auto* m = bad.add_message_type();
    m->set_name("Broken");
    // Both fields get number 1, which makes the file wrong in meaning while its bytes remain well
    // formed.
    for (const char* n : {"a", "b"}) {
        auto* f = m->add_field();
        f->set_name(n);
        f->set_number(1);
        f->set_type(google::protobuf::FieldDescriptorProto::TYPE_INT32);
        f->set_label(google::protobuf::FieldDescriptorProto::LABEL_OPTIONAL);
    }
    const std::string okBytes = fileSet({ok});
    setBytes("BROKEN", fileSet({ok, bad}));
    // Positions count from 1, so the record of the second file starts one past the length of the
    // first file's bytes.
    setBytes("BAD_OFFSET_WANT", std::to_string(okBytes.size() + 1));
    // Three bytes less leave the last record shorter than its length says. The script checks only
    // that this fails, not where.
    setBytes("CUT", good.substr(0, good.size() - 3));
    // A failed load returns false and the position of the problem. In '\10\5abc' the length at
    // byte 2 promises five bytes and three follow, so it is 2. A load is all or nothing:
    // okpkg.Fine must be absent although its file came first and was sound. On success the
    // position is one past the data, which makes it 1 for an empty string. After the random
    // strings and cut schemas, a normal load and encode show that the failures left the state
    // usable.
    EXPECT_EQ(run(R"(
        pb.state(nil)
        local function check(data, want, what)
          local ok, pos = pb.load(data)
          eq(ok, false, what)
          if want then eq(pos, want, what) end
        end
        check('\10\5abc', 2, 'length past the end')
        check('\10', 2, 'missing length')
        check('\255\255\255\255\255\255\255\255\255\255\1', 1, 'overlong tag')
        check('\15', 1, 'invalid wire type')
        check('\10\3\10\5ab', 4, 'file name length past its record')
        check('\10\4\34\2\8\255', 6, 'message_type varint cut inside')
        check(CUT, nil, 'truncated real schema')
        check(BROKEN, tonumber(BAD_OFFSET_WANT), 'broken second file')
        eq(pb.type('okpkg.Fine'), nil, 'nothing of a failed load stays')
        eq({pb.load('')}, {true, 1})
        eq({pb.load(SCHEMA)}, {true, #SCHEMA + 1})
        for i = 1, 300 do
          local s = {}
          for k = 1, math.random(1, 64) do s[k] = string.char(math.random(0, 255)) end
          pb.load(table.concat(s)) -- never crashes; result either way
        end
        for i = 1, #SCHEMA, 7 do pb.load(SCHEMA:sub(1, i)) end
        assert(pb.load(SCHEMA))
        eq(pb.encode('vesk.common.Point', {x = 1}), '\8\1')
    )"),
              "");
}

TEST(PbPreload, RequireFindsAllFiveModules) {
    // A plain Lua state, without the fixture, lets this test choose the order of the two setup
    // calls itself.
    lua_State* L = luaL_newstate();
    engine::pb::preloadModules(L); // before the libraries: the preload table is shared
    luaL_openlibs(L);
    const char* code = R"(
        for _, name in ipairs {'pb', 'pb.io', 'pb.conv', 'pb.buffer', 'pb.slice'} do
          assert(type(require(name)) == 'table', name)
        end
        assert(require('pb.buffer').new, 'buffer.new')
        assert(require('pb.slice').new, 'slice.new')
        assert(require('pb').decode, 'pb.decode')
    )";
    // The text after << is evaluated only if the assertion fails, when the script's error message
    // is on top of the stack.
    ASSERT_EQ(luaL_dostring(L, code), LUA_OK) << lua_tostring(L, -1);
    lua_close(L);
}

// The Lua host opens the modules into an engine Lua state; the state alone
// does not know them.
TEST(PbPreload, TheHostOpensThemIntoAnEngineState) {
    engine::lua::State bare;
    // The extra parentheses in the script keep only the first result of pcall, so the error
    // message is not returned too.
    EXPECT_EQ(bare.run("return (pcall(require, 'pb'))")[0].as<bool>(), false);
    engine::lua::State lua;
    // Here the modules are added after the state has opened its libraries, the reverse of the
    // order in the test above; both must work.
    engine::pb::preloadModules(lua.luaState());
    // Returns one small result for each module: 300 packs to the two bytes ac 02 and is read back
    // through a slice, and zigzag turns -1 into 1.
    auto r = lua.run(R"(
        local pb, conv, buffer, slice = require "pb", require "pb.conv", require "pb.buffer", require "pb.slice"
        local b = buffer.new()
        b:pack("v", 300)
        return #b:result(), slice.new(b:result()):unpack("v"), conv.encode_sint32(-1), type(pb.encode)
    )");
    // Stops the test on a wrong count, since the lines below index all four results.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].as<int>(), 2);
    EXPECT_EQ(r[1].as<int>(), 300);
    EXPECT_EQ(r[2].as<int>(), 1);
    EXPECT_EQ(r[3].as<std::string>(), "function");
}

} // namespace
} // namespace vesk::testing
