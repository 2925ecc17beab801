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

} // namespace

PbLuaTest::PbLuaTest()
{
    L = luaL_newstate();
    luaL_openlibs(L);
    engine::pb::preloadModules(L);
    setBytes("SCHEMA", readFileBytes(schemaPath()));
    EXPECT_EQ(run(kHelpers), "");
    EXPECT_EQ(run("assert(pb.load(SCHEMA))"), "");
}

PbLuaTest::~PbLuaTest() { lua_close(L); }

std::string PbLuaTest::run(const std::string& code)
{
    const int top = lua_gettop(L);
    std::string err;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
        const char* m = lua_tostring(L, -1);
        err = m ? m : "(non-string error)";
    }
    lua_settop(L, top);
    return err;
}

std::string PbLuaTest::eval(const std::string& code)
{
    const int top = lua_gettop(L);
    std::string out;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
        ADD_FAILURE() << lua_tostring(L, -1);
    } else if (lua_type(L, -1) != LUA_TSTRING) {
        ADD_FAILURE() << "chunk returned " << luaL_typename(L, -1) << ", not a string";
    } else {
        size_t n;
        const char* p = lua_tolstring(L, -1, &n);
        out.assign(p, n);
    }
    lua_settop(L, top);
    return out;
}

void PbLuaTest::setBytes(const char* name, const std::string& bytes)
{
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_setglobal(L, name);
}

std::string PbLuaTest::getBytes(const char* name)
{
    lua_getglobal(L, name);
    size_t n = 0;
    const char* p = lua_tolstring(L, -1, &n);
    std::string out = p ? std::string(p, n) : std::string();
    lua_pop(L, 1);
    return out;
}

std::string PbLuaTest::schemaPath(const char* file) { return std::string(PB_TEST_GEN_DIR) + "/" + file; }

std::string PbLuaTest::readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace vesk::testing
