// Schemas as the pure-Lua schema compilers that games ship emit them: built
// here by a Lua script, byte by byte with pb.buffer, or as descriptor tables
// encoded with pb.encode. They hold what protoc would refuse or never write
// (a proto3 enum without zero, [packed = true] on a map, fields that name a
// type but not its kind), which the loader takes as scripts expect.
#include "PbTestSupport.h"

#include "support/engine/EngineFixture.h"

#include "engine/core/Log.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace vesk::testing {
namespace {

namespace gp = google::protobuf;

// A schema as such a compiler writes it, kept in HERO.
const char* kHero = R"lua(
-- syntax = "proto3"; package game;
-- enum Mood { HAPPY = 1; SAD = 2; }                        (no zero value)
-- message Hero {
--   message Inner { int32 v = 1; }
--   string name = 1 [deprecated = true, (label) = "hero name"];
--   Mood mood = 2;
--   map<string, int32> stats = 3 [packed = true];
--   repeated int32 levels = 4;
--   Inner inner = 5;          (by type name only, relative)
--   Mood mood2 = 6;           (by type name only)
--   repeated Mood moods = 7;  (by type name only)
--   Later later = 8;          (by type name only, not loaded yet)
--   oneof pick { int32 a = 9; string b = 10; }
-- }
HERO = D.set(D.file {
  name = 'hero.proto', package = 'game', syntax = 'proto3',
  enums = {{name = 'Mood', {'HAPPY', 1}, {'SAD', 2}}},
  messages = {{
    name = 'Hero',
    oneofs = {'pick'},
    nested = {
      {name = 'Inner', fields = {{name = 'v', number = 1, type = 'int32'}}},
      {name = 'StatsEntry', map_entry = true, fields = {
        {name = 'key', number = 1, type = 'string'}, {name = 'value', number = 2, type = 'int32'}}},
    },
    fields = {
      {name = 'name', number = 1, type = 'string', options = D.fieldOptions {deprecated = true, custom = {[50001] = 'hero name'}}},
      {name = 'mood', number = 2, type = 'enum', type_name = '.game.Mood'},
      {name = 'stats', number = 3, label = 'repeated', type = 'message', type_name = '.game.Hero.StatsEntry',
       options = D.fieldOptions {packed = true}},
      {name = 'levels', number = 4, label = 'repeated', type = 'int32'},
      {name = 'inner', number = 5, type_name = 'Inner'},
      {name = 'mood2', number = 6, type_name = '.game.Mood'},
      {name = 'moods', number = 7, label = 'repeated', type_name = 'Mood'},
      {name = 'later', number = 8, type_name = '.game.Later'},
      {name = 'a', number = 9, type = 'int32', oneof = 0},
      {name = 'b', number = 10, type = 'string', oneof = 0},
    },
  }},
})
)lua";

// Every test here starts with two Lua globals in place: D, the helpers that emit descriptor bytes,
// and HERO, the serialized schema built with them. HERO is bytes at this point and not loaded, so
// a test that needs game.Hero calls pb.load(HERO) itself.
class PbSchema : public PbLuaTest {
protected:
    // The checks are EXPECT and not ASSERT because a constructor cannot take the early return that
    // ASSERT makes. A script that fails here is reported, but the test body still runs.
    PbSchema() {
        // Must run before kHero, whose script calls D.set, D.file and D.fieldOptions while it
        // builds HERO. An empty string from run() means that the script raised no error.
        EXPECT_EQ(run(descriptorEmitter()), "");
        EXPECT_EQ(run(kHero), "");
    }
};

// Swaps standard error for a file while alive; what was written can be read back.
class StderrCapture {
public:
    // The copy of descriptor 2 is taken first, since dup2 below replaces it and the copy is the
    // one way back to the real standard error.
    explicit StderrCapture(const std::string& path) : m_path(path), m_saved(::dup(2)) {
        // Text still buffered from before the capture has to leave through the old descriptor, or
        // it would turn up in the file and count as captured.
        std::fflush(stderr);
        // O_TRUNC makes each capture start empty, even if the path was used before. The descriptor
        // can be closed right after dup2, as descriptor 2 then keeps the file open by itself.
        const int f = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(f, 2);
        ::close(f);
    }
    // Puts standard error back when a test leaves without calling text(), as after a failed
    // assertion.
    ~StderrCapture() { restore(); }
    // Ends the capture as a side effect: what is written to standard error after the first call
    // goes to the real one. A second call reads the same file again, so it gives the same text.
    std::string text() {
        restore();
        std::FILE* f = std::fopen(m_path.c_str(), "rb");
        std::string out;
        if (!f) return out;
        char buf[4096];
        // Appends by count and not as a C string, so NUL bytes in the output are kept. The loop
        // ends when fread returns 0.
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        std::fclose(f);
        return out;
    }

private:
    void restore() {
        // -1 means that there is nothing to put back. This lets the destructor follow text()
        // without a second dup2 and close on a descriptor number that may by then belong to
        // something else.
        if (m_saved < 0) return;
        // Flushed while descriptor 2 is still the file, so that buffered output lands in the
        // capture and not on the real standard error.
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        // Marks the saved descriptor as given up; later calls return at once.
        m_saved = -1;
    }
    std::string m_path;
    // Owned copy of the original descriptor 2, closed by restore(), or -1 once that is done.
    int m_saved;
};

// Takes the same bytes through two readers. The first half shows that HERO parses as a
// FileDescriptorSet yet cannot be built by libprotobuf; the second loads it with pb.load and uses
// its unusual fields.
TEST_F(PbSchema, LuaBuiltSchemaLoadsWhereDescriptorPoolRefusesIt) {
    const std::string hero = eval("return HERO");
    // The bytes are a well-formed descriptor set that libprotobuf's own checks refuse.
    gp::FileDescriptorSet set;
    // ASSERT, because the checks below index into the first file and would be out of range if the
    // parse failed or the set were empty.
    ASSERT_TRUE(set.ParseFromString(hero));
    ASSERT_EQ(set.file_size(), 1);
    // field(i) takes the position in the message, counted from 0, and not the field number:
    // field(1) is mood (number 2), field(2) is stats (number 3) and field(4) is inner (number 5).
    EXPECT_EQ(set.file(0).message_type(0).field(1).type_name(), ".game.Mood");
    // Shows that the emitter really left the kind out; otherwise the later checks on fields given
    // by type name alone would prove nothing.
    EXPECT_FALSE(set.file(0).message_type(0).field(4).has_type());
    EXPECT_TRUE(set.file(0).message_type(0).field(2).options().packed());
    // Swallows the errors, which are expected here. Without a collector the pool would log them.
    class Quiet : public gp::DescriptorPool::ErrorCollector {
    public:
        void AddError(const std::string&, const std::string&, const gp::Message*, ErrorLocation,
                      const std::string&) override {}
    } quiet;
    gp::DescriptorPool pool;
    // Field later names .game.Later, which no file here defines. With unknown dependencies
    // allowed, that alone is no ground for refusal, so the nullptr below comes from the other
    // oddities, such as a proto3 enum whose first value is not zero.
    pool.AllowUnknownDependencies();
    EXPECT_EQ(pool.BuildFileCollectingErrors(set.file(0), &quiet), nullptr);

    // The expected bytes follow from tag = number * 8 + wire type. For stats that is 3 * 8 + 2 =
    // 26, then length 6, then the entry: 10 2 'hp' for the key and 16 5 for the value. moods gives
    // 7 * 8 + 2 = 58, length 2, then SAD = 2 and HAPPY = 1. later gives 8 * 8 + 0 = 64, a varint,
    // which is why the same two bytes are skipped at first and read as L1 once Later is loaded as
    // an enum. In an empty message mood comes out as the bare number 0, as Mood names no zero,
    // while later comes out as 'L0'.
    EXPECT_EQ(run(R"(
        eq({pb.load(HERO)}, {true, #HERO + 1})
        local H = 'game.Hero'
        -- defaults: the enum without zero defaults to its first value; empty lists and maps
        eq(pb.decode(H, ''), {name = '', mood = 0, mood2 = 0, stats = {}, levels = {}, moods = {}})
        eq({pb.field(H, 'inner')}, {'inner', 5, '.game.Hero.Inner', nil, 'optional'})
        eq({pb.field(H, 'moods')}, {'moods', 7, '.game.Mood', nil, 'packed'})
        eq({pb.field(H, 'stats')}, {'stats', 3, '.game.Hero.StatsEntry', nil, 'repeated'})
        eq({pb.field(H, 'b')}, {'b', 10, 'string', nil, 'optional', 'pick', 1})
        -- [packed = true] on the map is ignored: entries are length-delimited records
        eq(pb.encode(H, {stats = {hp = 5}}), '\26\6\10\2hp\16\5')
        -- the fields named by type only read as what their types are
        eq(pb.encode(H, {moods = {'SAD', 'HAPPY'}}), '\58\2\2\1', 'a repeated enum, packed in proto3')
        eq(pb.encode(H, {mood2 = 'SAD'}), '\48\2')
        eq(pb.encode(H, {inner = {v = 3}}), '\42\2\8\3')
        local t = {name = 'n', mood = 'SAD', stats = {hp = 5, mp = 1}, levels = {1, 2}, inner = {v = 3},
                   mood2 = 'SAD', moods = {'SAD', 'HAPPY'}, b = 'bee', pick = 'b'}
        eq(pb.decode(H, pb.encode(H, t)), t)
        -- a field of a type not loaded yet is skipped ...
        eq(pb.decode(H, '\64\1').later, nil)
        fails("field 'later' of .game.Hero is not loaded", pb.encode, H, {later = {}})
        -- ... until the type comes, here as an enum
        assert(pb.load(D.set(D.file {name = 'later.proto', package = 'game', syntax = 'proto3',
                                     enums = {{name = 'Later', {'L0', 0}, {'L1', 1}}}})))
        eq(pb.decode(H, '\64\1').later, 'L1')
        eq(pb.encode(H, {later = 'L1'}), '\64\1')
        eq(pb.decode(H, '').later, 'L0', 'and takes its default')
        -- cleared again, it is a message not loaded
        pb.clear('game.Later')
        eq(pb.decode(H, '\64\1').later, nil)
    )"),
              "");
}

// The way such a compiler finishes: descriptor tables encoded with pb.encode
// against descriptor.proto, loaded into another state.
TEST_F(PbSchema, DescriptorTablesEncodedByPbLoad) {
    // The descriptor schema is handed to Lua as raw bytes under the global DESCRIPTOR, which the
    // script loads before it can encode a FileDescriptorSet by name.
    setBytes("DESCRIPTOR", readFileBytes(schemaPath("descriptor.pb")));
    // pb.state(nil) switches to a fresh state and returns the previous one, kept in game. The set
    // is encoded in the fresh state, where descriptor.proto is loaded, and loaded after the switch
    // back. Defaults arrive as text and must be parsed by field type: the bytes default uses octal
    // escapes, so \377 becomes byte 255. The input '\8\7' sets just id = 7, so the other values
    // seen come from defaults. The option is put back before the last check, which expects {id =
    // 7} alone.
    EXPECT_EQ(run(R"(
        local game = pb.state(nil)
        assert(pb.load(DESCRIPTOR))
        local set = pb.encode('google.protobuf.FileDescriptorSet', {file = {{
          name = 'shop.proto', package = 'shop', syntax = 'proto2',
          enum_type = {{name = 'Coin', value = {{name = 'GOLD', number = 1}, {name = 'GEM', number = 2}}}},
          message_type = {{
            name = 'Item',
            field = {
              {name = 'id', number = 1, label = 'LABEL_REQUIRED', type = 'TYPE_INT32'},
              {name = 'price', number = 2, label = 'LABEL_OPTIONAL', type = 'TYPE_INT64', default_value = '-5'},
              {name = 'coin', number = 3, label = 'LABEL_OPTIONAL', type = 'TYPE_ENUM', type_name = '.shop.Coin',
               default_value = 'GEM'},
              {name = 'tags', number = 4, label = 'LABEL_REPEATED', type = 'TYPE_STRING'},
              {name = 'bytes', number = 5, label = 'LABEL_OPTIONAL', type = 'TYPE_BYTES', default_value = '\\001\\377x'},
              {name = 'ratio', number = 6, label = 'LABEL_OPTIONAL', type = 'TYPE_FLOAT', default_value = '0.1'},
              {name = 'huge', number = 7, label = 'LABEL_OPTIONAL', type = 'TYPE_DOUBLE', default_value = '-inf'},
              {name = 'odd', number = 8, label = 'LABEL_OPTIONAL', type = 'TYPE_INT32', default_value = 'twelve'},
            },
          }},
        }}})
        pb.state(game)
        assert(pb.load(set))
        pb.option 'use_default_values'
        local t = pb.decode('shop.Item', '\8\7')
        pb.option 'auto_default_values'
        eq(t.id, 7)
        eq(t.price, -5)
        eq(t.coin, 'GEM')
        eq(t.bytes, '\1\255x')
        eq(t.ratio, string.unpack('f', string.pack('f', 0.1)), 'a float default holds the float value')
        eq(t.huge, -math.huge)
        eq(t.odd, nil, 'a default that does not read as its type is no default')
        eq(pb.decode('shop.Item', '\8\7'), {id = 7}, 'proto2: no defaults unless asked')
    )"),
              "");
}

// Checks three promises of a failed load: it returns false with a position, it leaves no type
// behind, and it writes nothing to standard error.
TEST_F(PbSchema, MalformedSchemasReportFalseAndTheOffsetAndPrintNothing) {
    TempDir dir;
    // Declared after dir, so it is destroyed first and standard error is restored before the
    // directory object goes.
    StderrCapture err(dir.file("stderr.txt"));
    // In each bad case the valid file comes first in the set, so x.Fine staying unknown shows that
    // a later bad file undoes the earlier one. The position is one past the end, because the bytes
    // themselves are readable and it is their meaning that is refused. The number 1 << 29 is
    // 536870912, one above the highest field number. In the cutting loop, i = 0 is the empty
    // string, where the position can only be 1. Afterwards the whole HERO must still load on top
    // of whatever the shorter pieces left.
    EXPECT_EQ(run(R"(
        pb.state(nil)
        local function file(messages) return D.file {name = 'x.proto', package = 'x', messages = messages} end
        local good = file {{name = 'Fine', fields = {{name = 'a', number = 1, type = 'int32'}}}}
        local bad = {
          file {{name = 'M', fields = {{name = '', number = 1, type = 'int32'}}}},
          file {{name = 'M', fields = {{name = 'a', number = 0, type = 'int32'}}}},
          file {{name = 'M', fields = {{name = 'a', number = 1 << 29, type = 'int32'}}}},
          file {{name = 'M', fields = {{name = 'a', number = 1, type = 'int32'}, {name = 'b', number = 1, type = 'int32'}}}},
          file {{name = 'M', fields = {{name = 'a', number = 1, type = 'message'}}}},
          file {{name = 'M', fields = {{name = 'a', number = 1, type = 'int32', oneof = 0}}}},
          file {{name = '', fields = {}}},
          D.file {name = 'x.proto', extensions = {{name = 'e', number = 5, type = 'int32'}}},
        }
        for i, f in ipairs(bad) do
          eq({pb.load(D.set(good, f))}, {false, #D.set(good) + 1}, 'case ' .. i)
        end
        eq(pb.type('x.Fine'), nil, 'nothing of a failed load stays')
        -- a field with neither a type nor a type name loads (and raises when used)
        assert(pb.load(D.set(good, file {{name = 'M', fields = {{name = 'a', number = 1}}}})))
        pb.state(nil)
        -- cut anywhere: false with the offset reached, or a shorter schema that loads
        for i = 0, #HERO - 1 do
          local ok, pos = pb.load(HERO:sub(1, i))
          assert(type(ok) == 'boolean' and math.type(pos) == 'integer' and pos >= 1 and pos <= i + 1, i .. ' ' .. tostring(ok) .. ' ' .. tostring(pos))
        end
        local ok, pos = pb.load(HERO:sub(1, 20))
        eq(ok, false)
        assert(pb.load(HERO))
        assert(pb.load(D.set(good)))
        eq(pb.type('x.Fine'), '.x.Fine')
    )"),
              "");
    // Read after the script, so it covers the bad cases and the cut schemas alike.
    EXPECT_EQ(err.text(), "");
}

// libprotobuf's own log lines go to the engine log, not to standard error.
TEST_F(PbSchema, ProtobufLogLinesGoToTheEngineLog) {
    TempDir dir;
    // Set up before the pool runs, so that the lines it logs are there to be counted.
    engine::LogCapture capture;
    StderrCapture err(dir.file("stderr.txt"));
    gp::FileDescriptorProto file;
    file.set_name("broken.proto");
    auto* m = file.add_message_type();
    m->set_name("M");
    auto* f = m->add_field();
    f->set_name("a");
    f->set_number(1);
    f->set_type(gp::FieldDescriptorProto::TYPE_MESSAGE);
    // The leading dot makes the name fully qualified, so it is looked up from the root. Nothing
    // defines it and this pool does not allow unknown dependencies, so the build has to fail and
    // log.
    f->set_type_name(".Nowhere");
    gp::DescriptorPool pool; // no error collector: it logs what is wrong
    EXPECT_EQ(pool.BuildFile(file), nullptr);
    EXPECT_EQ(err.text(), "");
    // At least one and not an exact count, since libprotobuf writes a heading line for the file
    // and further lines for its errors.
    EXPECT_GE(capture.count(engine::LogLevel::Error, "protobuf: "), 1);
    EXPECT_TRUE(capture.contains("broken.proto")) << "the line itself comes along";
}

// A type name holding a NUL byte (found by fuzzing: the type iterator took
// names as C strings, found the shorter name and went round forever).
TEST_F(PbSchema, NamesWithANulByteAreTakenWhole) {
    gp::FileDescriptorSet set;
    auto* file = set.add_file();
    file->set_name("nul.proto");
    file->set_package("n");
    file->add_message_type()->set_name("A");
    auto* b = file->add_message_type();
    // The length is given because the constructor that takes a plain C string would stop at the
    // NUL and name this message "A" too, and the case would be gone.
    b->set_name(std::string("A\0B", 3));
    auto* x = b->add_field();
    x->set_name("x");
    x->set_number(1);
    x->set_label(gp::FieldDescriptorProto::LABEL_OPTIONAL);
    x->set_type(gp::FieldDescriptorProto::TYPE_INT32);
    setBytes("NUL", set.SerializeAsString());
    // The bound of 1000 turns an endless iterator into a failed assertion instead of a hung test.
    // Names outside package n are left out of the comparison. '.n.A\0C' matches a loaded name up
    // to and including the NUL, so getting nil for it shows that the bytes after the NUL are
    // compared as well.
    EXPECT_EQ(run(R"(
        assert(pb.load(NUL))
        local names, seen = {}, 0
        for name in pb.types() do
          seen = seen + 1
          assert(seen <= 1000, 'pb.types() does not end')
          if name:sub(1, 3) == '.n.' then names[#names + 1] = name end
        end
        eq(names, {'.n.A', '.n.A\0B'})
        local fields = {}
        for name in pb.fields('.n.A\0B') do fields[#fields + 1] = name end
        eq(fields, {'x'})
        eq((pb.type('.n.A\0B')), '.n.A\0B')
        eq(pb.type('.n.A\0C'), nil)
    )"),
              "");
}

// Two fields (or enum values) of one type with one name, which protoc never
// writes: lookups answer the first, and the iterators show the name once and
// end (found by fuzzing: pb.fields went back to the first one forever).
TEST_F(PbSchema, RepeatedNamesAreIteratedOnce) {
    gp::FileDescriptorSet set;
    auto* file = set.add_file();
    file->set_name("dup.proto");
    file->set_package("d");
    auto* m = file->add_message_type();
    m->set_name("M");
    int number = 0;
    for (const char* name : {"a", "b", "a"}) {
        auto* f = m->add_field();
        f->set_name(name);
        // Counted up before use, giving a = 1, b = 2, a = 3: field number 0 is refused by the
        // loader, and so is a number used twice. The name is thus the one thing repeated.
        f->set_number(++number);
        f->set_label(gp::FieldDescriptorProto::LABEL_OPTIONAL);
        f->set_type(gp::FieldDescriptorProto::TYPE_INT32);
    }
    auto* e = file->add_enum_type();
    e->set_name("E");
    number = 0;
    for (const char* name : {"X", "Y", "X"}) {
        auto* v = e->add_value();
        v->set_name(name);
        // Counted up after use, giving X = 0, Y = 1, X = 2, as an enum value may be 0.
        v->set_number(number++);
    }
    setBytes("DUP", set.SerializeAsString());
    // The bound of 10 makes an iterator that goes round fail rather than hang. select(2, ...)
    // picks the field number from what pb.field returns: 1 means that the first "a" was found, 3
    // would mean the second.
    EXPECT_EQ(run(R"(
        assert(pb.load(DUP))
        local function names(type)
          local out = {}
          for name in pb.fields(type) do
            out[#out + 1] = name
            assert(#out <= 10, 'pb.fields() does not end')
          end
          return out
        end
        eq(names('d.M'), {'a', 'b'})
        eq(names('d.E'), {'X', 'Y'})
        eq((select(2, pb.field('d.M', 'a'))), 1, 'the first field of the name')
    )"),
              "");
}

// Decoded tables are keyed by the field names of the schema in effect: a
// field dropped, a type loaded beside, a clear and a load, another state.
TEST_F(PbSchema, DecodedKeysFollowTheSchemaInEffect) {
    // The same four bytes are decoded throughout: field 1 = 1 and field 2 = 2. What changes is the
    // schema, so a key left over from an earlier one would show at once. With alpha cleared, field
    // 1 is unknown and skipped. In j.M field 2 is unknown, while delta, number 3, is absent from
    // the input and takes its proto3 default 0. The last steps load another k.M in a second state
    // and go back to the first, whose names must be unchanged.
    EXPECT_EQ(run(R"(
        pb.state(nil)
        local function schema(package, fields)
          return D.set(D.file {name = package .. '.proto', package = package, syntax = 'proto3',
                               messages = {{name = 'M', fields = fields}}})
        end
        local function int(name, number) return {name = name, number = number, type = 'int32'} end
        local bytes = '\8\1\16\2'
        assert(pb.load(schema('k', {int('alpha', 1), int('beta', 2)})))
        eq(pb.decode('k.M', bytes), {alpha = 1, beta = 2})
        pb.clear('k.M', 'alpha')
        eq(pb.decode('k.M', bytes), {beta = 2}, 'the field after a dropped one')
        assert(pb.load(schema('j', {int('gamma', 1), int('delta', 3)})))
        eq(pb.decode('j.M', bytes), {gamma = 1, delta = 0})
        eq(pb.decode('k.M', bytes), {beta = 2}, 'a type loaded beside')
        pb.clear()
        assert(pb.load(schema('k', {int('eps', 1), int('zeta', 2)})))
        eq(pb.decode('k.M', bytes), {eps = 1, zeta = 2}, 'loaded again after a clear')
        local first = pb.state(nil)
        assert(pb.load(schema('k', {int('eta', 2)})))
        eq(pb.decode('k.M', bytes), {eta = 2}, 'another state')
        pb.state(first)
        eq(pb.decode('k.M', bytes), {eps = 1, zeta = 2}, 'and back')
    )"),
              "");
}

// A field name holding a NUL byte (protoc never writes one) is a key whole,
// as pb.fields gives it and pb.encode looks it up.
TEST_F(PbSchema, FieldNamesWithANulByteAreDecodedWhole) {
    // The second field is named 'x', which is what 'x\0y' would become if cut at the NUL; the two
    // would then share a key and one value would be lost. With both kept, field 1 gives 7 and
    // field 2 gives 9. encode_order is set before encoding because the order in which Lua walks a
    // table is not fixed, and the result is compared byte for byte.
    EXPECT_EQ(run(R"(
        pb.state(nil)
        assert(pb.load(D.set(D.file {name = 'nul.proto', package = 'n', syntax = 'proto3', messages = {{
          name = 'M', fields = {{name = 'x\0y', number = 1, type = 'int32'}, {name = 'x', number = 2, type = 'int32'}}}}})))
        local bytes = '\8\7\16\9'
        local t = pb.decode('n.M', bytes)
        eq(t, {['x\0y'] = 7, x = 9})
        pb.option 'encode_order'
        eq(pb.encode('n.M', t), bytes)
    )"),
              "");
}

} // namespace
} // namespace vesk::testing
