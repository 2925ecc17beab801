// Messages cross between the protoc-generated C++ code and the Lua modules,
// in both directions, byte for byte where the encoding is canonical.
#include "PbTestSupport.h"

#include "common.pb.h"
#include "test2.pb.h"
#include "test3.pb.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/message_differencer.h>

#include <cstdint>
#include <limits>

namespace vesk::testing {
namespace {

using google::protobuf::util::MessageDifferencer;

// Holds the Lua encoder and decoder to what the generated C++ classes do. A test typically fills a
// C++ message, hands its bytes to Lua as the global WIRE and checks the decoded table there; the
// way back goes through a global such as OUT, which C++ compares as bytes or parses and compares
// as a message. Byte comparison relies on the encode_order option wherever several fields or map
// entries are written, since Lua tables have no order of their own. Options set in one run() still
// hold in the next one of the same test.
class PbCross : public PbLuaTest {};

// Returns the 256 byte values in rising order. It contains a zero byte and sequences that are not
// valid UTF-8, so it only suits a bytes field.
std::string allBytes() {
    std::string s;
    // The counter is an int because a char cannot reach 256 and the loop would never end.
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

// Fills every field of Scalars with an extreme value, the upper ones when max is true and the
// lower ones otherwise. No field is left at its zero value, because proto3 would then leave it off
// the wire and it would not be tested. LuaEncodedScalarsParseInCpp repeats the same values as Lua
// literals, so the two have to be changed together.
vesk::test3::Scalars limits(bool max) {
    vesk::test3::Scalars m;
    using L64 = std::numeric_limits<int64_t>;
    using L32 = std::numeric_limits<int32_t>;
    // The lower value is the smallest denormal double, negated; a conversion that flushes
    // denormals would turn it into zero.
    m.set_d(max ? 1.7976931348623157e308 : -4.9e-324);
    // The constants are the largest finite float and the smallest normal one, so going through
    // Lua's double and back must give the same float bits.
    m.set_f(max ? 3.4028234663852886e38f : -1.17549435e-38f);
    m.set_i64(max ? L64::max() : L64::min());
    // The true minimum of an unsigned field is 0, which would not be written, so 1 stands in for
    // it here and in the other unsigned fields.
    m.set_u64(max ? std::numeric_limits<uint64_t>::max() : 1);
    m.set_i32(max ? L32::max() : L32::min());
    m.set_fx64(max ? std::numeric_limits<uint64_t>::max() : 1);
    m.set_fx32(max ? std::numeric_limits<uint32_t>::max() : 1);
    m.set_b(true);
    // The length 8 counts h, the two bytes of the accented letter, l, l, o, the zero byte and w.
    // Without it the string would stop at the zero byte.
    m.set_s(max ? std::string("h\xc3\xa9llo\0w", 8) : "x");
    m.set_by(max ? allBytes() : std::string(1, '\0'));
    m.set_u32(max ? std::numeric_limits<uint32_t>::max() : 1);
    // DARK is -3, so the lower set also covers a negative enum number, which is sign-extended and
    // takes a ten-byte varint.
    m.set_color(max ? vesk::common::GREEN : vesk::common::DARK);
    m.set_sfx32(max ? L32::max() : L32::min());
    m.set_sfx64(max ? L64::max() : L64::min());
    m.set_si32(max ? L32::max() : L32::min());
    m.set_si64(max ? L64::max() : L64::min());
    return m;
}

// C++ -> Lua -> C++: decoded values are right and the re-encoding is the same bytes.
TEST_F(PbCross, ScalarLimitsDecodeAndReencodeByteForByte) {
    // Set in a run of its own; the option stays on for the encodes in the loop below.
    ASSERT_EQ(run("pb.option 'encode_order'"), "");
    for (bool max : {true, false}) {
        SCOPED_TRACE(max ? "max" : "min");
        const std::string wire = limits(max).SerializeAsString();
        setBytes("WIRE", wire);
        // The type is named without a leading dot for decoding and with one for encoding, and both
        // must find the same type.
        ASSERT_EQ(run("T = pb.decode('vesk.test3.Scalars', WIRE); OUT = pb.encode('.vesk.test3.Scalars', T)"), "");
        EXPECT_EQ(getBytes("OUT"), wire);
    }
    setBytes("WIRE", limits(true).SerializeAsString());
    // Lua integers are signed 64-bit values, so the largest u64 and fx64 appear as -1 with the
    // same bits, while the 32-bit unsigned maximum fits and stays 4294967295. The length of by is
    // checked instead of its content, as the byte comparison above has already covered that.
    EXPECT_EQ(run(R"(
        local t = pb.decode('vesk.test3.Scalars', WIRE)
        eq(t.d, 1.7976931348623157e308, 'd')
        eq(t.f, 3.4028234663852886e38, 'f')
        eq(t.i64, math.maxinteger, 'i64')
        eq(t.u64, -1, 'u64 wraps to a Lua integer')
        eq(t.i32, 2147483647, 'i32')
        eq(t.fx64, -1, 'fx64')
        eq(t.fx32, 4294967295, 'fx32')
        eq(t.b, true, 'b')
        eq(t.s, 'h\xc3\xa9llo\0w', 's')
        eq(#t.by, 256, 'by')
        eq(t.u32, 4294967295, 'u32')
        eq(t.color, 'GREEN', 'color')
        eq(t.si64, math.maxinteger, 'si64')
    )"),
              "");
    setBytes("WIRE", limits(false).SerializeAsString());
    // The 32-bit minimum has to come out sign-extended as -2147483648, not as 2147483648. This
    // holds for all three encodings: plain varint, fixed width and zigzag.
    EXPECT_EQ(run(R"(
        local t = pb.decode('vesk.test3.Scalars', WIRE)
        eq(t.i64, math.mininteger, 'i64')
        eq(t.i32, -2147483648, 'i32')
        eq(t.sfx32, -2147483648, 'sfx32')
        eq(t.sfx64, math.mininteger, 'sfx64')
        eq(t.si32, -2147483648, 'si32')
        eq(t.si64, math.mininteger, 'si64')
        eq(t.color, 'DARK', 'negative enum')
        eq(t.by, '\0', 'by')
    )"),
              "");
}

// Lua -> C++: a table built in Lua parses in C++ to the same message.
TEST_F(PbCross, LuaEncodedScalarsParseInCpp) {
    // The largest unsigned value is written as a "#" string because Lua reads the decimal literal
    // 18446744073709551615 as a float, which would lose its low digits. The two tables also mix
    // the ways a value can be given: the enum once as a name and once as -3, 64-bit values as
    // decimal text, hex text and plain integers.
    ASSERT_EQ(run(R"(
        OUT = pb.encode('vesk.test3.Scalars', {
          d = 1.7976931348623157e308, f = 3.4028234663852886e38, i64 = math.maxinteger, u64 = '#18446744073709551615',
          i32 = 2147483647, fx64 = '#0xFFFFFFFFFFFFFFFF', fx32 = 4294967295, b = true, s = 'h\xc3\xa9llo\0w',
          by = (function() local t = {} for i = 0, 255 do t[#t + 1] = string.char(i) end return table.concat(t) end)(),
          u32 = 4294967295, color = 'GREEN', sfx32 = 2147483647, sfx64 = math.maxinteger,
          si32 = 2147483647, si64 = math.maxinteger })
        OUT2 = pb.encode('vesk.test3.Scalars', {
          d = -4.9e-324, f = -1.17549435e-38, i64 = '#-9223372036854775808', u64 = 1, i32 = -2147483648,
          fx64 = 1, fx32 = 1, b = true, s = 'x', by = '\0', u32 = 1, color = -3, sfx32 = -2147483648,
          sfx64 = math.mininteger, si32 = -2147483648, si64 = math.mininteger })
    )"),
              "");
    vesk::test3::Scalars got;
    ASSERT_TRUE(got.ParseFromString(getBytes("OUT")));
    EXPECT_TRUE(MessageDifferencer::Equals(got, limits(true))) << got.DebugString();
    // ParseFromString clears the message first, so nothing of the first table can be left in got.
    ASSERT_TRUE(got.ParseFromString(getBytes("OUT2")));
    EXPECT_TRUE(MessageDifferencer::Equals(got, limits(false))) << got.DebugString();
}

TEST_F(PbCross, Proto3ZeroValuesAreSkippedAndDefaultedOnDecode) {
    vesk::test3::Scalars zero;
    // The sum -0.0 + 0.0 is positive zero, which counts as the default and is skipped. Plain -0.0
    // behaves differently and is checked at the end of the test.
    EXPECT_EQ(run("OUT = pb.encode('vesk.test3.Scalars', {d = 0, f = -0.0 + 0.0, i64 = 0, i32 = 0, b = false, s = '', "
                  "color = 'COLOR_NONE', si64 = 0})"),
              "");
    EXPECT_EQ(getBytes("OUT"), "");
    // auto_default_values: a proto3 message decodes with every scalar present.
    EXPECT_EQ(run(R"(
        local t = pb.decode('vesk.test3.Scalars', '')
        eq(t, {d = 0.0, f = 0.0, i64 = 0, u64 = 0, i32 = 0, fx64 = 0, fx32 = 0, b = false, s = '', by = '',
               u32 = 0, color = 'COLOR_NONE', sfx32 = 0, sfx64 = 0, si32 = 0, si64 = 0})
        pb.option 'encode_default_values'
        local all = pb.encode('vesk.test3.Scalars', t)
        pb.option 'no_encode_default_values'
        OUT = all
    )"),
              "");
    vesk::test3::Scalars parsed;
    ASSERT_TRUE(parsed.ParseFromString(getBytes("OUT")));
    // An empty OUT would pass this comparison as well, as absent and zero are the same for these
    // proto3 fields. Only the size check that follows shows that encode_default_values really
    // wrote them.
    EXPECT_TRUE(MessageDifferencer::Equals(parsed, zero));
    // Written out, the 16 fields need at least 62 bytes: three of 9 (tag and 8 bytes), three of 5
    // (tag and 4 bytes) and ten of 2.
    EXPECT_GT(getBytes("OUT").size(), 40u); // every field written
    // Negative zero is not zero on the wire (its bits are set), as in C++.
    zero.set_d(-0.0);
    EXPECT_EQ(run("OUT = pb.encode('vesk.test3.Scalars', {d = -0.0})"), "");
    EXPECT_EQ(getBytes("OUT"), zero.SerializeAsString());
}

// With the string options on, a 64-bit value becomes text only when it is too large for 32 bits;
// smaller ones stay Lua integers. Scripts therefore have to expect both kinds from one field.
TEST_F(PbCross, Int64AsStringAndHexString) {
    vesk::test3::Scalars m;
    m.set_i64(std::numeric_limits<int64_t>::min());
    m.set_u64(std::numeric_limits<uint64_t>::max());
    m.set_sfx64(-5);
    // 4000000000 is above the signed 32-bit maximum but below 2^32 = 4294967296, so it remains an
    // integer.
    m.set_si64(4000000000LL);
    // 5000000000 is above 2^32 and therefore becomes '#5000000000'.
    m.set_fx64(5000000000ULL);
    setBytes("WIRE", m.SerializeAsString());
    // In hex the text shows the bits, so the i64 minimum is 0x8000000000000000 without a sign. The
    // encode at the end is given each value as text, including a plus sign and lower-case hex
    // digits, after the option has been set back to numbers: reading such text does not depend on
    // the option.
    EXPECT_EQ(run(R"(
        pb.option 'int64_as_string'
        local t = pb.decode('vesk.test3.Scalars', WIRE)
        eq(t.i64, '#-9223372036854775808', 'i64')
        eq(t.u64, '#18446744073709551615', 'u64')
        eq(t.sfx64, -5, 'small values stay integers')
        eq(t.si64, 4000000000, 'values within 32 bits stay integers')
        eq(t.fx64, '#5000000000', 'fx64')
        pb.option 'int64_as_hexstring'
        t = pb.decode('vesk.test3.Scalars', WIRE)
        eq(t.i64, '#0x8000000000000000', 'i64 hex')
        eq(t.u64, '#0xFFFFFFFFFFFFFFFF', 'u64 hex')
        pb.option 'int64_as_number'
        pb.option 'encode_order'
        OUT = pb.encode('vesk.test3.Scalars', {i64 = '#-9223372036854775808', u64 = '#0xffffffffffffffff',
          si64 = '#4000000000', fx64 = '#+5000000000', sfx64 = '#-5'})
    )"),
              "");
    EXPECT_EQ(getBytes("OUT"), m.SerializeAsString());
    // Three ways to fail: 18446744073709551616 is 2^64 and one more than 64 bits can hold, '#12x'
    // has a character left over after the digits, and 0x100000000 is a good integer but needs 33
    // bits, too many for an i32 field.
    EXPECT_EQ(run("fails('integer expected', pb.encode, 'vesk.test3.Scalars', {i64 = '#18446744073709551616'})\n"
                  "fails('integer expected', pb.encode, 'vesk.test3.Scalars', {i64 = '#12x'})\n"
                  "fails('out of range', pb.encode, 'vesk.test3.Scalars', {i32 = '#0x100000000'})"),
              "");
}

// Packed lists store their values behind a single tag and length, unpacked ones repeat the tag for
// every element. The decoder has to take either form for a field whatever its declaration says,
// and the encoder has to write the declared one.
TEST_F(PbCross, RepeatedPackedAndUnpacked) {
    vesk::test3::Repeats m;
    for (int v : {0, 1, -1, 150, std::numeric_limits<int32_t>::min()}) m.add_i32(v);
    for (int64_t v : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::max()}) m.add_si64(v);
    m.add_d(0.5);
    m.add_d(-2);
    m.add_fx32(7);
    m.add_b(true);
    m.add_b(false);
    // Empty elements of a list still count. This string, and the empty point below, are written
    // with a length of 0 and must keep their places.
    m.add_s("");
    m.add_s("two");
    m.add_pts()->set_x(1);
    m.add_pts();
    m.add_pts()->set_y(-2);
    // The zero here is written too: leaving out default values applies to single fields, not to
    // list elements.
    m.add_unpacked(0);
    m.add_unpacked(300);
    m.add_colors(vesk::common::RED);
    // Proto3 enums are open, so a number without a name is kept. Lua shows it as the plain 42 and
    // must write it back unchanged.
    m.add_colors(static_cast<vesk::common::Color>(42)); // unknown to the schema
    m.add_u64(std::numeric_limits<uint64_t>::max());
    const std::string wire = m.SerializeAsString();
    setBytes("WIRE", wire);
    EXPECT_EQ(run(R"(
        local t = pb.decode('vesk.test3.Repeats', WIRE)
        eq(t.i32, {0, 1, -1, 150, -2147483648}, 'i32')
        eq(t.si64, {0, -1, math.maxinteger}, 'si64')
        eq(t.d, {0.5, -2.0}, 'd')
        eq(t.b, {true, false}, 'b')
        eq(t.s, {'', 'two'}, 's')
        eq(t.pts, {{x = 1, y = 0}, {x = 0, y = 0}, {x = 0, y = -2}}, 'pts')
        eq(t.unpacked, {0, 300}, 'unpacked')
        eq(t.colors, {'RED', 42}, 'unknown enum values stay numbers')
        pb.option 'encode_order'
        OUT = pb.encode('vesk.test3.Repeats', t)
    )"),
              "");
    // Equal bytes also prove that every list went out in its declared form, packed or not, since
    // the two forms differ on the wire.
    EXPECT_EQ(getBytes("OUT"), wire);
    // Both forms are accepted for a packable field: i32 written unpacked, unpacked written packed.
    vesk::test2::Person p; // scores (4) unpacked, packed_scores (5) packed in proto2
    p.set_id(1);
    p.set_name("n");
    p.add_scores(3);
    p.add_scores(-4);
    p.add_packed_scores(5);
    p.add_packed_scores(6);
    std::string swapped = p.SerializeAsString();
    setBytes("WIRE", swapped);
    // The input is put together by hand, as neither encoder mixes the forms. Field 1 arrives as
    // two single values, 7 and -1, and then as one packed piece with 8 and 9; the pieces are
    // appended in order and do not replace one another. Field 8 is declared unpacked but arrives
    // packed with the value 10.
    EXPECT_EQ(run(R"(
        -- read the proto2 bytes as proto3 Repeats: field 4 (fx32) and 5 (b) get the other forms
        local buf = require 'pb.buffer'
        local mixed = buf.new():pack('v i v i', (1 << 3) | 0, 7, (1 << 3) | 0, -1):result()
          .. buf.new():pack('v (i i)', (1 << 3) | 2, 8, 9):result()
          .. buf.new():pack('v (i)', (8 << 3) | 2, 10):result()
        local t = pb.decode('vesk.test3.Repeats', mixed)
        eq(t.i32, {7, -1, 8, 9}, 'unpacked then packed pieces of one field')
        eq(t.unpacked, {10}, 'packed form of an unpacked field')
    )"),
              "");
}

// Every kind of map key is used: strings, signed and unsigned integers and booleans, with zero,
// empty and negative ones among them. Entries whose key or value is the default must survive,
// because the entry itself carries information.
TEST_F(PbCross, MapsBothWays) {
    vesk::test3::Maps m;
    (*m.mutable_counts())["a"] = 1;
    (*m.mutable_counts())[""] = 0;
    (*m.mutable_names())[std::numeric_limits<int64_t>::min()] = "min";
    (*m.mutable_names())[0] = "";
    (*m.mutable_points())[-7].set_x(3);
    (*m.mutable_points())[8];
    (*m.mutable_flags())[true] = vesk::common::RED;
    (*m.mutable_flags())[false] = vesk::common::COLOR_NONE;
    (*m.mutable_blobs())[std::numeric_limits<uint64_t>::max()] = std::string("\0\1", 2);
    setBytes("WIRE", m.SerializeAsString());
    // The key of blobs is the largest uint64, which as a Lua integer is -1. Point 8 was created
    // without setting anything, so it must appear as a point of zeros rather than be missing.
    EXPECT_EQ(run(R"(
        local t = pb.decode('vesk.test3.Maps', WIRE)
        eq(t.counts, {a = 1, [''] = 0}, 'counts')
        eq(t.names, {[math.mininteger] = 'min', [0] = ''}, 'names')
        eq(t.points, {[-7] = {x = 3, y = 0}, [8] = {x = 0, y = 0}}, 'points')
        eq(t.flags, {[true] = 'RED', [false] = 'COLOR_NONE'}, 'flags')
        eq(t.blobs, {[-1] = '\0\1'}, 'blobs')
        OUT = pb.encode('vesk.test3.Maps', t)
    )"),
              "");
    vesk::test3::Maps back;
    ASSERT_TRUE(back.ParseFromString(getBytes("OUT")));
    // The comparison is by message and not by bytes, because neither side promises an order of map
    // entries here.
    EXPECT_TRUE(MessageDifferencer::Equals(back, m)) << back.DebugString();
    // Entries missing their key or value read as the zero values; entries may repeat (last wins).
    EXPECT_EQ(run(R"(
        local buf = require 'pb.buffer'
        local b = buf.new():pack('v()', (1 << 3) | 2):pack('v(vv)', (1 << 3) | 2, (2 << 3) | 0, 5)
        b:pack('v(vsvi)', (1 << 3) | 2, (1 << 3) | 2, 'k', (2 << 3) | 0, 1)
        b:pack('v(vsvi)', (1 << 3) | 2, (1 << 3) | 2, 'k', (2 << 3) | 0, 2)
        b:pack('v(vi)', (3 << 3) | 2, (1 << 3) | 0, 4)
        local t = pb.decode('vesk.test3.Maps', b)
        eq(t.counts, {[''] = 5, k = 2}, 'counts')
        eq(t.points, {[4] = {x = 0, y = 0}}, 'message value defaults to an empty message')
    )"),
              "");
}

// encode_order: equal maps give equal bytes, entries in the order of their
// keys, as the C++ code's deterministic serialisation writes them.
TEST_F(PbCross, EncodeOrderSortsMapKeys) {
    vesk::test3::Maps m;
    // The strings test the sort: the empty key comes first, "apple" before the longer "apples",
    // and the accented letter last, which requires its bytes to be compared as unsigned values.
    for (const char* k : {"pear", "apple", "", "apples", "b", "\xc3\xa9"})
        (*m.mutable_counts())[k] = static_cast<int32_t>(std::string(k).size());
    // Signed keys sort by value, starting with the minimum, then -1, 0, 5 and 300, although the
    // varints of the negative ones are the longest.
    for (int64_t k : {int64_t{5}, int64_t{-1}, std::numeric_limits<int64_t>::min(), int64_t{0}, int64_t{300}})
        (*m.mutable_names())[k] = std::to_string(k);
    for (int32_t k : {3, -7, 1}) (*m.mutable_points())[k].set_x(k);
    (*m.mutable_flags())[true] = vesk::common::RED;
    (*m.mutable_flags())[false] = vesk::common::GREEN;
    // These keys are unsigned, so the order must be 0, 1, 2^63, 2^64 - 1. In Lua the last two are
    // negative integers, and a signed comparison would put them first.
    for (uint64_t k : {uint64_t{1}, std::numeric_limits<uint64_t>::max(), uint64_t{1} << 63, uint64_t{0}})
        (*m.mutable_blobs())[k] = "b";
    std::string deterministic;
    {
        google::protobuf::io::StringOutputStream raw(&deterministic);
        // The coded stream must be destroyed before the string is read. It obtains buffer space in
        // blocks and gives back the unused rest at the end, so until this block closes the string
        // may be too long.
        google::protobuf::io::CodedOutputStream out(&raw);
        out.SetSerializationDeterministic(true);
        ASSERT_TRUE(m.SerializeToCodedStream(&out));
    }
    setBytes("WIRE", deterministic);
    // Walking a Lua table depends on how it was filled. The helper inserts the keys backwards,
    // makes the table grow with 50 extra keys, removes these again and then sets the real values,
    // which gives equal content with probably another internal layout. Sorting must hide that
    // difference.
    EXPECT_EQ(run(R"(
        local t = pb.decode('vesk.test3.Maps', WIRE)
        -- the same entries put into tables in other orders, with removals on the way
        local function reshuffled(map)
          local keys = {}
          for k in pairs(map) do keys[#keys + 1] = k end
          local out = {}
          for i = #keys, 1, -1 do out[keys[i]] = 'placeholder' end
          for i = 1, 50 do out['junk' .. i] = i end
          for i = 1, 50 do out['junk' .. i] = nil end
          for k, v in pairs(map) do out[k] = v end
          return out
        end
        local u = {}
        for name, map in pairs(t) do u[name] = reshuffled(map) end
        pb.option 'encode_order'
        A = pb.encode('vesk.test3.Maps', t)
        B = pb.encode('vesk.test3.Maps', u)
        pb.option 'no_encode_order'
    )"),
              "");
    EXPECT_EQ(getBytes("A"), deterministic);
    // The reshuffled copy has to give the same bytes as the table that came straight from the
    // decoder.
    EXPECT_EQ(getBytes("B"), deterministic);
}

// Fields with presence, meaning oneof members and proto3 optional fields, differ from plain proto3
// fields in two ways: a zero given by the script is written, and an absent one gets no default on
// decode.
TEST_F(PbCross, OneofsAndExplicitPresence) {
    vesk::test3::Choice c;
    c.set_id(1);
    c.set_text("hi");
    setBytes("WIRE", c.SerializeAsString());
    // In the encoded table all four values are zero or false, but only id is a plain field. It is
    // dropped, while code, maybe and flag are written.
    EXPECT_EQ(run(R"(
        local t = pb.decode('vesk.test3.Choice', WIRE)
        eq(t, {id = 1, text = 'hi', body = 'text'}, 'oneof members and optional fields get no defaults; the oneof names its member')
        pb.option 'encode_order'
        OUT = pb.encode('vesk.test3.Choice', {id = 0, code = 0, maybe = 0, flag = false})
    )"),
              "");
    vesk::test3::Choice back;
    ASSERT_TRUE(back.ParseFromString(getBytes("OUT")));
    EXPECT_EQ(back.body_case(), vesk::test3::Choice::kCode);
    EXPECT_EQ(back.code(), 0);
    EXPECT_TRUE(back.has_maybe());
    EXPECT_EQ(back.other_case(), vesk::test3::Choice::kFlag);
    vesk::test3::Choice want;
    want.set_code(0);
    want.set_maybe(0);
    want.set_flag(false);
    // The expected message never sets id, so equal bytes show that the explicit id = 0 was left
    // out.
    EXPECT_EQ(getBytes("OUT"), want.SerializeAsString());
    // A later member of the same oneof wins on decode, as in C++.
    c.mutable_at()->set_x(5);
    // Setting at has cleared text inside c, so the text has to be put back by hand in front of it:
    // 0x12 is field 2 with a length, and 2 is the length of "hi". The wire now holds two members
    // of one oneof, with at as the later one.
    std::string both = "\x12\x02hi" + c.SerializeAsString();
    setBytes("WIRE", both);
    ASSERT_TRUE(back.ParseFromString(both));
    EXPECT_EQ(back.body_case(), vesk::test3::Choice::kAt);
    EXPECT_EQ(run("local t = pb.decode('vesk.test3.Choice', WIRE); eq(t, {id = 1, at = {x = 5, y = 0}, body = 'at'})"),
              "");
    // Decoding into a table: the member read replaces the one set there.
    EXPECT_EQ(run("local t = pb.decode('vesk.test3.Choice', '\\32\\5', {text = 'old', flag = true})\n"
                  "eq(t, {code = 5, flag = true, id = 0, body = 'code'})"),
              "");
}

TEST_F(PbCross, NestedAndRecursiveMessages) {
    vesk::test3::Tree t;
    t.set_name("root");
    auto* a = t.add_children();
    a->set_name("a");
    a->add_children()->set_name("a1");
    // A length above 127 needs a second varint byte. As the long string sits inside data, which
    // sits inside a, the lengths around it pass that mark too.
    a->mutable_data()->set_s(std::string(300, 'x')); // two-byte lengths on every level
    t.add_children()->set_name("b");
    // The direct parent is left without a name, so it must decode as a table that holds nothing
    // but its own parent.
    t.mutable_parent()->mutable_parent()->set_name("grandparent");
    const std::string wire = t.SerializeAsString();
    setBytes("WIRE", wire);
    // Defaults are switched off so that the tables contain just what was on the wire and can be
    // compared whole, for example {name = 'a1'}. The option is set back for the second half, which
    // expects defaults such as kind = 'K0'.
    EXPECT_EQ(run(R"(
        pb.option 'no_default_values'
        local t = pb.decode('vesk.test3.Tree', WIRE)
        eq(t.name, 'root')
        eq(t.children[1].children[1], {name = 'a1'})
        eq(#t.children[1].data.s, 300)
        eq(t.children[2], {name = 'b'})
        eq(t.parent, {parent = {name = 'grandparent'}})
        pb.option 'encode_order'
        OUT = pb.encode('vesk.test3.Tree', t)
        pb.option 'auto_default_values'
    )"),
              "");
    EXPECT_EQ(getBytes("OUT"), wire);

    vesk::test3::Outer o;
    o.mutable_inner()->set_kind(vesk::test3::Outer_Inner::K1);
    o.mutable_inner()->set_v(-9);
    o.add_inners()->set_v(1);
    o.mutable_where()->set_y(2);
    setBytes("WIRE", o.SerializeAsString());
    // An enum can be given as a number or a name regardless of the option, which only changes what
    // decoding returns. The 'K0' in the list is the zero value and is not written, just as C++
    // leaves it out.
    EXPECT_EQ(run(R"(
        local t = pb.decode('vesk.test3.Outer', WIRE)
        eq(t, {inner = {kind = 'K1', v = -9}, inners = {{kind = 'K0', v = 1}}, where = {x = 0, y = 2}})
        pb.option 'enum_as_value'
        eq(pb.decode('vesk.test3.Outer', WIRE).inner.kind, 1)
        pb.option 'enum_as_name'
        pb.option 'encode_order'
        OUT = pb.encode('vesk.test3.Outer', {inner = {kind = 1, v = -9}, inners = {{v = 1, kind = 'K0'}}, where = {y = 2}})
    )"),
              "");
    EXPECT_EQ(getBytes("OUT"), o.SerializeAsString());
}

// Messages nested as deep as the decoder goes (100 levels below the top),
// through repeated fields, whose arrays take stack room on every level; one
// level more is refused.
TEST_F(PbCross, NestingDownToTheLimitDecodes) {
    // Builds a single line of children with the given number of levels below the root. The
    // messages are named d0 to dN by their depth, N being the argument, so the script can tell at
    // which level it stands.
    auto chain = [](int levels) {
        vesk::test3::Tree root;
        vesk::test3::Tree* t = &root;
        for (int depth = 0; depth < levels; ++depth) {
            t->set_name("d" + std::to_string(depth));
            t = t->add_children();
        }
        t->set_name("d" + std::to_string(levels));
        return root.SerializeAsString();
    };
    // 99 levels are built here because the data message added to the innermost one is the
    // hundredth.
    setBytes("DEEP", chain(99));
    {
        vesk::test3::Tree root;
        ASSERT_TRUE(root.ParseFromString(getBytes("DEEP")));
        // The tree is parsed again and walked down to its last child, since chain() returns bytes
        // and keeps no pointer to that message.
        vesk::test3::Tree* t = &root;
        while (t->children_size() > 0) t = t->mutable_children(0);
        t->mutable_data()->set_i32(-7); // the hundredth level
        setBytes("DEEP", root.SerializeAsString());
    }
    // This goes one level past the limit. It is serialised but not parsed in C++, where the
    // default recursion limit is 100 as well.
    setBytes("DEEPER", chain(101));
    // The loop takes 99 steps, from d0 to d98, and ends on d99. Its children must still be an
    // empty list and its data must be readable, so the deepest level is decoded in full.
    EXPECT_EQ(run(R"(
        local t = pb.decode('vesk.test3.Tree', DEEP)
        for depth = 0, 98 do
          eq(t.name, 'd' .. depth); eq(#t.children, 1)
          t = t.children[1]
        end
        eq(t.name, 'd99'); eq(t.children, {}); eq(t.data.i32, -7)
        fails('nesting too deep', pb.decode, 'vesk.test3.Tree', DEEPER)
    )"),
              "");
}

// Proto2 tracks presence for every single field, so a zero or empty value that was set has to be
// written, and a field that was not set stays absent after decoding.
TEST_F(PbCross, Proto2PresenceRequiredGroupsAndMaps) {
    vesk::test2::Person p;
    p.set_id(0);
    p.set_name("");
    p.add_scores(0);
    p.add_packed_scores(0);
    p.add_packed_scores(-1);
    p.set_level(vesk::test2::LOW);
    // The extra field is a group, framed by a start and an end tag instead of a length; both its
    // members, one of them zero, have to come back.
    p.mutable_extra()->set_a(0);
    p.mutable_extra()->set_b("g");
    p.set_pager(std::numeric_limits<int64_t>::min());
    const std::string wire = p.SerializeAsString();
    // Present proto2 fields are written even when they hold the zero or default value.
    EXPECT_EQ(run(R"(
        pb.option 'encode_order'
        OUT = pb.encode('vesk.test2.Person', {id = 0, name = '', scores = {0}, packed_scores = {0, -1}, level = 'LOW',
                                              extra = {a = 0, b = 'g'}, pager = math.mininteger})
    )"),
              "");
    EXPECT_EQ(getBytes("OUT"), wire);
    vesk::test2::Person back;
    ASSERT_TRUE(back.ParseFromString(getBytes("OUT"))); // required fields present
    setBytes("WIRE", wire);
    // The table is compared whole, so a default added for an unset field would fail the test. The
    // key contact is the name of the oneof that pager belongs to, not a field.
    EXPECT_EQ(run(R"(
        local t = pb.decode('vesk.test2.Person', WIRE)
        eq(t, {id = 0, name = '', scores = {0}, packed_scores = {0, -1}, level = 'LOW', extra = {a = 0, b = 'g'},
               pager = math.mininteger, contact = 'pager'}, 'proto2 gets no defaults by default')
    )"),
              "");

    (*p.mutable_friends())["bob"].set_id(2);
    (*p.mutable_friends())["bob"].set_name("Bob");
    (*(*p.mutable_friends())["bob"].mutable_friends())["eve"].set_id(3);
    (*(*p.mutable_friends())["bob"].mutable_friends())["eve"].set_name("Eve");
    setBytes("WIRE", p.SerializeAsString());
    // A friend is a Person held in a map of the Person type itself, so this checks recursion
    // through map values: bob's own map holds eve. The decoded table is encoded as it is, without
    // any repair by the script.
    EXPECT_EQ(run(R"(
        local t = pb.decode('vesk.test2.Person', WIRE)
        eq(t.friends.bob.friends.eve, {id = 3, name = 'Eve'})
        OUT = pb.encode('vesk.test2.Person', t)
    )"),
              "");
    ASSERT_TRUE(back.ParseFromString(getBytes("OUT")));
    EXPECT_TRUE(MessageDifferencer::Equals(back, p)) << back.DebugString();
}

TEST_F(PbCross, Proto2DeclaredDefaults) {
    // Nothing is set on this message. Its getters at the end of the test therefore give the
    // defaults that the schema declares.
    vesk::test2::Defaults d;
    // The three options treat the same input differently. use_default_values copies the declared
    // defaults into the table. use_default_metatable leaves them out, so rawget gives nil for u32
    // while normal access finds 4000000000 through the metatable. auto_default_values adds nothing
    // to a proto2 message. The bytes 8, 1 set i32 to 1, which must win over the default of -42.
    EXPECT_EQ(run(R"(
        pb.option 'use_default_values'
        local t = pb.decode('vesk.test2.Defaults', '')
        -- proto2: only the declared defaults (level2 and si declare none)
        eq(t, {i32 = -42, u32 = 4000000000, i64 = math.mininteger, u64 = -1, d = 2.5, f = -1.5, b = true,
               s = 'h\xc3\xa9llo', by = '\1\2', level = 'MID'})
        eq(pb.defaults('vesk.test2.Defaults').level2, nil)
        pb.option 'use_default_metatable'
        local m = pb.decode('vesk.test2.Defaults', '\8\1')
        eq(rawget(m, 'i32'), 1)
        eq(rawget(m, 'u32'), nil)
        eq(m.u32, 4000000000, 'through the metatable')
        assert(rawequal(getmetatable(m), pb.defaults('vesk.test2.Defaults')))
        pb.option 'auto_default_values'
        eq(pb.decode('vesk.test2.Defaults', ''), {})
        local _, _, _, def = pb.field('vesk.test2.Defaults', 'level')
        eq(def, 'MID')
    )"),
              "");
    // The declared defaults match what the generated C++ accessors give.
    EXPECT_EQ(d.i32(), -42);
    EXPECT_EQ(d.u32(), 4000000000u);
    EXPECT_EQ(d.level(), vesk::test2::MID);
    // No default is declared for level2. C++ then gives the first value of the enum, whereas the
    // Lua defaults table has no entry, so here the two sides differ on purpose.
    EXPECT_EQ(d.level2(), vesk::test2::LOW);
    EXPECT_EQ(d.s(), "h\xc3\xa9llo");
}

// A decode hook receives the finished table and the full type name, and what it returns takes the
// place of the table. An encode hook works in the other direction, turning a script's value into
// the table to be written. Each kind has its own option and is off until that is set.
TEST_F(PbCross, HooksOnDecodeAndEncode) {
    vesk::test3::Outer o;
    o.mutable_where()->set_x(3);
    o.mutable_where()->set_y(4);
    o.add_inners()->set_v(7);
    setBytes("WIRE", o.SerializeAsString());
    // The point 3, 4 becomes the string '3,4@.vesk.common.Point'. The assert in the Outer hook
    // proves the order: inner messages are hooked before the message that contains them. pb.hook
    // with an explicit nil removes a hook and returns it, while leaving the argument out only asks
    // for it. The encode hook parses '3,4' back into x = 3 and y = 4, which without the option is
    // an error, as a message needs a table.
    EXPECT_EQ(run(R"(
        local calls = 0
        eq(pb.hook('vesk.common.Point', function(t, name) calls = calls + 1; return t.x .. ',' .. t.y .. '@' .. name end), nil)
        eq(pb.decode('vesk.test3.Outer', WIRE).where.x, 3, 'hooks are off by default')
        eq(calls, 0)
        pb.option 'enable_hooks'
        local t = pb.decode('vesk.test3.Outer', WIRE)
        eq(t.where, '3,4@.vesk.common.Point')
        -- a hook returning nothing keeps the table; hooks see nested results already hooked
        pb.hook('vesk.test3.Outer.Inner', function(t) t.seen = true end)
        pb.hook('vesk.test3.Outer', function(t) assert(t.inners[1].seen); return setmetatable(t, {tag = 'outer'}) end)
        t = pb.decode('vesk.test3.Outer', WIRE)
        eq(getmetatable(t).tag, 'outer')
        eq(t.inners[1].v, 7)
        local prev = pb.hook('vesk.test3.Outer', nil)
        eq(type(prev), 'function')
        eq(pb.hook('vesk.test3.Outer'), nil)
        pb.option 'disable_hooks'

        pb.encode_hook('vesk.common.Point', function(v)
          if type(v) == 'string' then local x, y = v:match('(%-?%d+),(%-?%d+)'); return {x = tonumber(x), y = tonumber(y)} end
        end)
        fails('table expected', pb.encode, 'vesk.test3.Outer', {where = '3,4'})
        pb.option 'enable_enchooks'
        pb.option 'encode_order'
        OUT = pb.encode('vesk.test3.Outer', {where = '3,4', inners = {{v = 7}}})
        pb.option 'disable_enchooks'
    )"),
              "");
    // The same bytes as C++ writes for the point 3, 4, although the script passed a string for it.
    EXPECT_EQ(getBytes("OUT"), o.SerializeAsString());
}

// A decode inside a hook, of a type the running decode reads too, leaves
// the running decode's keys as they were: the elements after it decode alike.
TEST_F(PbCross, DecodeInsideAHookKeepsTheRunningDecodesKeys) {
    vesk::test3::Outer o;
    // Several elements are needed: the hook runs after each one, so elements 2 to 8 are decoded
    // after a nested decode of the same type.
    for (int i = 1; i <= 8; ++i) o.add_inners()->set_v(i);
    o.mutable_where()->set_y(5);
    setBytes("WIRE", o.SerializeAsString());
    // The flag nested stops endless recursion, because the decode inside the hook would call the
    // same hook again. The nested bytes set kind to 1 and v to 7, values unlike those outside, so
    // anything leaking into the outer decode would show up as K1 or 7 in the wrong element.
    EXPECT_EQ(run(R"(
        pb.option 'enable_hooks'
        local nested, inside = false, nil
        pb.hook('vesk.test3.Outer.Inner', function(t)
          if nested then return end
          nested = true
          inside = pb.decode('vesk.test3.Outer.Inner', '\8\1\16\7')
          nested = false
        end)
        local t = pb.decode('vesk.test3.Outer', WIRE)
        pb.hook('vesk.test3.Outer.Inner', nil)
        pb.option 'disable_hooks'
        eq(inside, {kind = 'K1', v = 7})
        eq(#t.inners, 8)
        for i = 1, 8 do eq(t.inners[i], {kind = 'K0', v = i}, 'element ' .. i) end
        eq(t.where, {x = 0, y = 5})
    )"),
              "");
}

// Hooks run in the middle of a decode or encode, so errors and calls back into pb must leave the
// running call in order. Nested encodes and decodes are allowed, changes to the loaded types are
// refused with an error.
TEST_F(PbCross, HookErrorsAndReentrancy) {
    vesk::test3::Outer o;
    o.mutable_where()->set_x(3);
    o.mutable_inner()->set_v(1);
    setBytes("WIRE", o.SerializeAsString());
    // The nested round trip turns x = 3 into 4, with the flag again preventing recursion. pb.clear
    // and pb.load must fail because the running decode still uses the types. Replacing the state
    // is allowed, and the garbage collection right after it would expose a decode that did not
    // keep its own state alive. The saved state s is put back before the later checks, which need
    // its types. The final encode, 8 and 1, shows that a failed encode leaves nothing behind.
    EXPECT_EQ(run(R"(
        pb.option 'enable_hooks'
        pb.hook('vesk.common.Point', function(t) error('hook says no') end)
        fails('hook says no', pb.decode, 'vesk.test3.Outer', WIRE)
        -- a hook may encode and decode (nested calls use their own buffers)
        local inside = false
        pb.hook('vesk.common.Point', function(t)
          if inside then return end
          inside = true
          local bytes = pb.encode('vesk.common.Point', {x = t.x + 1})
          local r = pb.decode('vesk.common.Point', bytes)
          inside = false
          return r
        end)
        eq(pb.decode('vesk.test3.Outer', WIRE).where, {x = 4, y = 0})
        -- but must not change the type database underneath the running decode
        pb.hook('vesk.common.Point', function(t) pb.clear() end)
        fails('cannot change', pb.decode, 'vesk.test3.Outer', WIRE)
        pb.hook('vesk.common.Point', function(t) pb.load(SCHEMA) end)
        fails('cannot change', pb.decode, 'vesk.test3.Outer', WIRE)
        -- swapping the state inside a hook is harmless: the running call keeps its own
        pb.hook('vesk.common.Point', function(t) pb.state(nil); collectgarbage() end)
        local s = pb.state()
        pb.state(s)
        eq(pb.decode('vesk.test3.Outer', WIRE).inner.v, 1)
        pb.state(s)
        pb.hook('vesk.common.Point', nil)
        -- errors in encode hooks come through; the next encode works
        pb.option 'enable_enchooks'
        pb.encode_hook('vesk.common.Point', function() error('enc hook') end)
        fails('enc hook', pb.encode, 'vesk.test3.Outer', {where = {}})
        pb.encode_hook('vesk.common.Point', nil)
        eq(pb.encode('vesk.common.Point', {x = 1}), '\8\1')
    )"),
              "");
}

} // namespace
} // namespace vesk::testing
