// What the scripts of the host's environment may reach of the machine. They
// arrive with downloaded bundles, so they get no way to load native code or
// run a command, every road to a file is confined to the app's folders
// (ScriptFiles), and chunks are text only, whichever road they come by
// (require, LoadFile, load, loadfile, dofile): crafted bytecode can crash
// the virtual machine.
#include "script/LuaHelper.h"

#include "script/ScriptFiles.h"

#include "engine/lua/Lua.h"
#include "engine/pb/PbModules.h"

#include <optional>
#include <string>
#include <string_view>

namespace Client::Library {

namespace {

// check(path, operation [, quiet]) -> the path to use | nil, message.
// A value that is no path (not a string or a number) comes back as it is,
// so the function it was meant for answers with its own argument error.
// quiet: no error log (a search that skips what it may not see).
int checkPath(lua_State* L) {
    return engine::lua::detail::protect(L, [L]() -> int {
        const int kind = lua_type(L, 1);
        if (kind != LUA_TSTRING && kind != LUA_TNUMBER) {
            lua_pushvalue(L, 1);
            return 1;
        }
        std::size_t n = 0;
        const char* p = lua_tolstring(L, 1, &n);
        const std::string path(p, n);
        const char* op = lua_tostring(L, 2);
        const std::string operation = op ? op : "file";
        const bool quiet = lua_toboolean(L, 3) != 0;
        const std::optional<std::string> allowed = quiet ? ScriptFiles::Inside(path)
                                                         : ScriptFiles::Allowed(path, operation.c_str());
        // The results go on top of the arguments (the bound-function contract).
        if (allowed) {
            lua_pushlstring(L, allowed->data(), allowed->size());
            return 1;
        }
        const std::string message = operation + ": path outside the app's folders refused: " + path;
        lua_pushnil(L);
        lua_pushlstring(L, message.data(), message.size());
        return 2;
    });
}

// Run with checkPath as its argument, right after the standard libraries
// are opened and before the host adds its script loader. The standard
// tables are changed in place, so package.loaded and require see the same.
constexpr std::string_view kConfine = R"LUA(
local check = ...
local error, select, type, tostring, pairs = error, select, type, tostring, pairs
local load, loadfile = load, loadfile
local open, lines, input, output = io.open, io.lines, io.input, io.output
local remove, rename = os.remove, os.rename
local gsub, find = string.gsub, string.find

-- No native code: no loadlib, no C searchers (the third and fourth), no cpath.
package.loadlib = nil
package.cpath = nil
package.searchers[4] = nil
package.searchers[3] = nil

-- No commands, and nothing of the process beyond the clock and exit.
local keepOs = { time = true, clock = true, date = true, difftime = true, exit = true, remove = true, rename = true }
for name in pairs(os) do
    if not keepOs[name] then os[name] = nil end
end
io.popen = nil
io.tmpfile = nil -- a file outside the app's folders

-- Of the debug library, what error messages need: the rest reads or
-- changes the locals, upvalues, hooks, metatables and registry of other
-- code, the unchecked functions below among them.
local keepDebug = { traceback = true, getinfo = true }
for name in pairs(debug) do
    if not keepDebug[name] then debug[name] = nil end
end

-- A function of one path argument, refused with (nil, message) or an error.
local function confined(f, operation, raises)
    return function(path, ...)
        local allowed, refused = check(path, operation)
        if refused then
            if raises then error(refused, 2) end
            return nil, refused
        end
        return f(allowed, ...)
    end
end

io.open = confined(open, 'io.open')
io.lines = confined(lines, 'io.lines', true)
io.input = confined(input, 'io.input', true)
io.output = confined(output, 'io.output', true)
os.remove = confined(remove, 'os.remove')
os.rename = function(from, to)
    local a, refused = check(from, 'os.rename')
    if refused then return nil, refused end
    local b, refusedTo = check(to, 'os.rename')
    if refusedTo then return nil, refusedTo end
    return rename(a, b)
end

-- Text chunks only.
_G.load = function(chunk, name, mode, ...)
    if select('#', ...) > 0 then return load(chunk, name, 't', (...)) end
    return load(chunk, name, 't')
end
local function loadText(file, operation, ...)
    local allowed, refused = check(file, operation)
    if refused then return nil, refused end
    if select('#', ...) > 0 then return loadfile(allowed, 't', (...)) end
    return loadfile(allowed, 't')
end
_G.loadfile = function(file, mode, ...) return loadText(file, 'loadfile', ...) end
_G.dofile = function(file)
    local f, err = loadText(file, 'dofile')
    if not f then error(err, 2) end
    return f()
end

-- package.searchpath and Lua's own file searcher see only the app's
-- folders; a file elsewhere reads as missing, without an error log.
local function plain(s) return (gsub(s, '%p', '%%%0')) end
local function searchpath(name, path, sep, rep)
    if type(name) == 'number' then name = tostring(name) end
    if type(path) == 'number' then path = tostring(path) end
    if type(name) ~= 'string' then error("bad argument #1 to 'searchpath' (string expected, got " .. type(name) .. ")", 2) end
    if type(path) ~= 'string' then error("bad argument #2 to 'searchpath' (string expected, got " .. type(path) .. ")", 2) end
    sep, rep = sep or '.', rep or '/'
    if sep ~= '' then name = gsub(name, plain(sep), (gsub(rep, '%%', '%%%%'))) end
    local tried = {}
    for template in path:gmatch('[^;]+') do
        local filename = gsub(template, '%?', (gsub(name, '%%', '%%%%')))
        local allowed = check(filename, 'require', true)
        local f = allowed and open(allowed, 'r')
        if f then
            f:close()
            return filename
        end
        tried[#tried + 1] = "no file '" .. filename .. "'"
    end
    return nil, table.concat(tried, '\n\t')
end
package.searchpath = searchpath
package.searchers[2] = function(name)
    local path = package.path
    if type(path) ~= 'string' then error("'package.path' must be a string", 2) end
    local file, err = searchpath(name, path)
    if not file then return err end
    local f, msg = loadText(file, 'require')
    if not f then error(("error loading module '%s' from file '%s':\n\t%s"):format(name, file, msg), 2) end
    return f, file
end
)LUA";

} // namespace

void LuaHelper::ConfineState(lua_State* L) {
    engine::pb::setPathCheck(L, &checkPath);
    if (luaL_loadbufferx(L, kConfine.data(), kConfine.size(), "=LuaHelper", "t") != LUA_OK) {
        std::string why = lua_tostring(L, -1);
        lua_pop(L, 1);
        throw engine::lua::LuaError("LuaHelper: cannot confine the scripts: " + why);
    }
    lua_pushcfunction(L, &checkPath);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
        std::string why = lua_tostring(L, -1);
        lua_pop(L, 1);
        throw engine::lua::LuaError("LuaHelper: cannot confine the scripts: " + why);
    }
}

} // namespace Client::Library
