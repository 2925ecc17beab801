/*
 * Backs the Lua-driven pb tests: the fixture opens a Lua state, preloads the pb modules, installs
 * the comparison helpers and loads the test schemas, after which a test hands chunks to run() or
 * eval(). The helpers compare strictly, so 1 and 1.0 differ, while two NaNs count as equal. Byte
 * strings cross between C++ and Lua as globals with explicit lengths, so embedded zero bytes
 * survive. Globals last as long as the state, which lets a later chunk use what an earlier one
 * set.
 */
#include "PbTestSupport.h"

#include <fstream>
#include <iterator>

namespace vesk::testing {

namespace {

// Test helpers available to every chunk as globals.
const char* kHelpers = R"lua(
pb = require "pb"
function dump(v, indent)
  indent = indent or ""
  if type(v) ~= "table" then
    if type(v) == "string" then return string.format("%q", v) end
    return tostring(v)
  end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b)
    if type(a) == type(b) and (type(a) == "number" or type(a) == "string") then return a < b end
    return tostring(a) < tostring(b)
  end)
  local out = {}
  for _, k in ipairs(keys) do
    out[#out + 1] = indent .. "  [" .. dump(k) .. "] = " .. dump(v[k], indent .. "  ")
  end
  return "{\n" .. table.concat(out, ",\n") .. "\n" .. indent .. "}"
end
function same(a, b)
  if type(a) ~= type(b) then return false end
  if type(a) ~= "table" then
    if math.type(a) ~= math.type(b) then return false end
    return a == b or (a ~= a and b ~= b)
  end
  for k, v in pairs(a) do if not same(v, b[k]) then return false end end
  for k in pairs(b) do if a[k] == nil then return false end end
  return true
end
function eq(a, b, what)
  if not same(a, b) then
    error((what or "values differ") .. ":\n got " .. dump(a) .. "\nwant " .. dump(b), 2)
  end
end
function fails(pattern, f, ...)
  local ok, err = pcall(f, ...)
  if ok then error("expected an error matching '" .. pattern .. "'", 2) end
  if not tostring(err):find(pattern, 1, true) then
    error("error '" .. tostring(err) .. "' does not contain '" .. pattern .. "'", 2)
  end
end
)lua";

// Descriptor records written by hand (field numbers of descriptor.proto).
const char* kEmitter = R"lua(
buffer = require 'pb.buffer'
local function record(parts)
  local b = buffer.new()
  for _, p in ipairs(parts) do
    local n, kind, v = p[1], p[2], p[3]
    if v ~= nil then
      if kind == 's' then b:pack('vs', (n << 3) | 2, v)
      elseif kind == 'i' then b:pack('vi', n << 3, v)
      elseif kind == 'b' then b:pack('vb', n << 3, v) end
    end
  end
  return b:result()
end
local TYPES = {double = 1, float = 2, int64 = 3, uint64 = 4, int32 = 5, fixed64 = 6, fixed32 = 7, bool = 8,
  string = 9, group = 10, message = 11, bytes = 12, uint32 = 13, enum = 14, sfixed32 = 15, sfixed64 = 16,
  sint32 = 17, sint64 = 18}
local LABELS = {optional = 1, required = 2, repeated = 3}
D = {}
function D.field(t)
  return record {{1, 's', t.name}, {2, 's', t.extendee}, {3, 'i', t.number}, {4, 'i', LABELS[t.label or 'optional']},
    {5, 'i', TYPES[t.type]}, {6, 's', t.type_name}, {7, 's', t.default}, {8, 's', t.options}, {9, 'i', t.oneof},
    {17, 'b', t.proto3_optional}}
end
function D.fieldOptions(t)
  local parts = {{2, 'b', t.packed}, {3, 'b', t.deprecated}}
  for n, text in pairs(t.custom or {}) do parts[#parts + 1] = {n, 's', text} end
  return record(parts)
end
function D.enum(t)
  local parts = {{1, 's', t.name}}
  for _, v in ipairs(t) do parts[#parts + 1] = {2, 's', record {{1, 's', v[1]}, {2, 'i', v[2]}}} end
  return record(parts)
end
function D.message(t)
  local parts = {{1, 's', t.name}}
  for _, f in ipairs(t.fields or {}) do parts[#parts + 1] = {2, 's', D.field(f)} end
  for _, m in ipairs(t.nested or {}) do parts[#parts + 1] = {3, 's', D.message(m)} end
  for _, e in ipairs(t.enums or {}) do parts[#parts + 1] = {4, 's', D.enum(e)} end
  if t.map_entry then parts[#parts + 1] = {7, 's', record {{7, 'b', true}}} end
  for _, o in ipairs(t.oneofs or {}) do parts[#parts + 1] = {8, 's', record {{1, 's', o}}} end
  return record(parts)
end
function D.file(t)
  local parts = {{1, 's', t.name}, {2, 's', t.package}}
  for _, m in ipairs(t.messages or {}) do parts[#parts + 1] = {4, 's', D.message(m)} end
  for _, e in ipairs(t.enums or {}) do parts[#parts + 1] = {5, 's', D.enum(e)} end
  for _, x in ipairs(t.extensions or {}) do parts[#parts + 1] = {7, 's', D.field(x)} end
  parts[#parts + 1] = {12, 's', t.syntax}
  return record(parts)
end
function D.set(...)
  local parts = {}
  for _, f in ipairs {...} do parts[#parts + 1] = {1, 's', f} end
  return record(parts)
end

)lua";

} // namespace

// The fixture does not run this chunk; a test passes it to run() before it uses D. It also sets
// the global buffer. Its record() skips a part whose value is nil, so an omitted table key leaves
// that field out of the record. A string field's tag is (n << 3) | 2, so field 1 starts with the
// byte 0x0A.
const char* descriptorEmitter() { return kEmitter; }

// The order matters: the modules must be preloaded before the helper chunk calls require "pb", and
// that chunk sets the global pb which the last chunk needs to load SCHEMA. EXPECT is used because
// ASSERT returns from the enclosing function, which a constructor does not allow.
PbLuaTest::PbLuaTest() {
    L = luaL_newstate();
    luaL_openlibs(L);
    engine::pb::preloadModules(L);
    setBytes("SCHEMA", readFileBytes(schemaPath()));
    EXPECT_EQ(run(kHelpers), "");
    EXPECT_EQ(run("assert(pb.load(SCHEMA))"), "");
}

// Closing the state runs the finalisers still pending, at a time when the derived fixture and the
// test body's locals are already gone.
PbLuaTest::~PbLuaTest() { lua_close(L); }

// The chunk name "=test" makes Lua's messages start with "test:" and the line. A load failure and
// a call failure both leave one error value on top, so a single branch handles them.
std::string PbLuaTest::run(const std::string& code) {
    const int top = lua_gettop(L);
    std::string err;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
        const char* m = lua_tostring(L, -1);
        err = m ? m : "(non-string error)";
    }
    // Only after err holds its own copy may the message be popped, because Lua owns the text
    // behind m.
    lua_settop(L, top);
    return err;
}

std::string PbLuaTest::eval(const std::string& code) {
    const int top = lua_gettop(L);
    std::string out;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
        ADD_FAILURE() << lua_tostring(L, -1);
    } else if (lua_type(L, -1) != LUA_TSTRING) {
        // The type is checked before lua_tolstring, which would turn a number into a string and
        // hide a wrong result.
        ADD_FAILURE() << "chunk returned " << luaL_typename(L, -1) << ", not a string";
    } else {
        size_t n;
        const char* p = lua_tolstring(L, -1, &n);
        out.assign(p, n);
    }
    lua_settop(L, top);
    return out;
}

void PbLuaTest::setBytes(const char* name, const std::string& bytes) {
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_setglobal(L, name);
}

// An unset global gives an empty string. The bytes are copied before the pop, while the value is
// still on the stack.
std::string PbLuaTest::getBytes(const char* name) {
    lua_getglobal(L, name);
    size_t n = 0;
    const char* p = lua_tolstring(L, -1, &n);
    std::string out = p ? std::string(p, n) : std::string();
    lua_pop(L, 1);
    return out;
}

std::string PbLuaTest::schemaPath(const char* file) { return std::string(PB_TEST_GEN_DIR) + "/" + file; }

// Binary mode keeps the bytes exact. A file that cannot be opened marks the test as failed but
// still returns, with an empty string.
std::string PbLuaTest::readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace vesk::testing
