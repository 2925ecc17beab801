// The "pb.io" module: whole-file reads and writes for schemas and messages.
#include "engine/core/FileUtil.h"
#include "engine/pb/PbLua.h"
#include "engine/pb/PbModules.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace engine::pb {

// Appends to whatever out already holds; a null name means stdin. On failure the bytes read so far
// stay in out, which still belongs to the caller, and err has the message, cut to errSize.
bool readFileBytes(const char* name, ByteBuf* out, char* err, size_t errSize) noexcept {
    std::FILE* f = name ? std::fopen(name, "rb") : stdin;
    if (!f) {
        std::snprintf(err, errSize, "%s: %s", name, std::strerror(errno));
        return false;
    }
    bool ok = true;
    for (;;) {
        // Asks for 64 KiB of room each round, but fread may fill all the spare capacity. A short
        // read does not end the loop, only a read of 0 bytes does, so input that arrives in pieces
        // is still read to its end.
        if (!byteBufReserve(out, 1 << 16)) {
            std::snprintf(err, errSize, "%s: not enough memory", name ? name : "stdin");
            ok = false;
            break;
        }
        const size_t n = std::fread(out->data + out->len, 1, out->cap - out->len, f);
        out->len += n;
        if (n == 0) break;
    }
    // fread returns 0 both at the end of the input and on an error; ferror tells them apart.
    if (ok && std::ferror(f)) {
        std::snprintf(err, errSize, "%s: %s", name ? name : "stdin", std::strerror(errno));
        ok = false;
    }
    // stdin stays open for the process; clearing its end-of-file mark lets a later call try to
    // read again.
    if (name) std::fclose(f);
    else std::clearerr(stdin);
    return ok;
}

// The returned pointer belongs to a Lua string on the stack: the argument itself, or the check
// function's result, left on top. The caller must keep that slot for as long as it uses the path.
const char* checkedPath(lua_State* L, int arg, const char* operation, char* err, size_t errSize) noexcept {
    if (lua_getfield(L, LUA_REGISTRYINDEX, kPathCheckKey) != LUA_TFUNCTION) {
        lua_pop(L, 1);
        return lua_tostring(L, arg);
    }
    lua_pushvalue(L, arg); // the whole string, a NUL byte included
    lua_pushstring(L, operation);
    if (lua_pcall(L, 2, 2, 0) != LUA_OK) {
        const char* why = lua_tostring(L, -1);
        std::snprintf(err, errSize, "%s: %s", operation, why ? why : "path check failed");
        lua_pop(L, 1);
        return nullptr;
    }
    // A string as first result accepts the path and replaces the one passed in; anything else
    // refuses it, with the second result as the reason.
    if (lua_type(L, -2) == LUA_TSTRING) {
        lua_pop(L, 1);
        return lua_tostring(L, -1);
    }
    const char* why = lua_tostring(L, -1);
    std::snprintf(err, errSize, "%s", why ? why : "path refused");
    lua_pop(L, 2);
    return nullptr;
}

namespace {

// Exceptions are turned into a message here, so none unwinds through Lua's frames.
bool dumpFile(const char* name, const char* p, size_t n, char* err, size_t errSize) noexcept {
    try {
        std::string why;
        if (engine::writeFileAtomic(name, std::string_view(p, n), &why)) return true;
        std::snprintf(err, errSize, "%s: %s", name, why.c_str());
    } catch (const std::exception& e) {
        std::snprintf(err, errSize, "%s: %s", name, e.what());
    } catch (...) {
        std::snprintf(err, errSize, "%s: cannot write", name);
    }
    return false;
}

int failure(lua_State* L, const char* err) {
    lua_pushnil(L);
    lua_pushstring(L, err);
    return 2;
}

// io.read([filename]) -> data | nil, message
int ioRead(lua_State* L) {
    const char* name = luaL_optstring(L, 1, nullptr);
    char err[512];
    if (name && !(name = checkedPath(L, 1, "pb.io.read", err, sizeof err))) return failure(L, err);
    LuaBuffer* tmp = newBuffer(L); // freed by the collector whatever happens
    if (!readFileBytes(name, &tmp->buf, err, sizeof err)) return failure(L, err);
    lua_pushlstring(L, tmp->buf.data ? tmp->buf.data : "", tmp->buf.len);
    // The Lua string is a copy, so the bytes can go now instead of waiting for a collection.
    byteBufFree(&tmp->buf);
    return 1;
}

// io.write(...) -> true | nil, message
int ioWrite(lua_State* L) {
    const int top = lua_gettop(L);
    // Checks all the arguments before the first byte goes out. A write that fails later leaves the
    // earlier output in place.
    for (int i = 1; i <= top; ++i) checkData(L, i);
    for (int i = 1; i <= top; ++i) {
        size_t n;
        const char* p = lua_tolstring(L, i, &n);
        if (std::fwrite(p, 1, n, stdout) != n) {
            char err[256];
            std::snprintf(err, sizeof err, "stdout: %s", std::strerror(errno));
            return failure(L, err);
        }
    }
    // stdout may be buffered, so a write error may only show at the flush.
    if (std::fflush(stdout) != 0) {
        char err[256];
        std::snprintf(err, sizeof err, "stdout: %s", std::strerror(errno));
        return failure(L, err);
    }
    lua_pushboolean(L, 1);
    return 1;
}

// io.dump(filename, ...) -> true | nil, message (written whole or not at all)
int ioDump(lua_State* L) {
    luaL_checkstring(L, 1);
    const int top = lua_gettop(L);
    for (int i = 2; i <= top; ++i) checkData(L, i);
    char err[512];
    const char* name = checkedPath(L, 1, "pb.io.dump", err, sizeof err);
    if (!name) return failure(L, err);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 2; i <= top; ++i) {
        size_t n;
        const char* p = lua_tolstring(L, i, &n);
        luaL_addlstring(&b, p, n);
    }
    // Joins the pieces into one string, so that the file is written by a single call; name stays
    // valid in its slot below.
    luaL_pushresult(&b);
    size_t n;
    const char* data = lua_tolstring(L, -1, &n);
    if (!dumpFile(name, data, n, err, sizeof err)) return failure(L, err);
    lua_pushboolean(L, 1);
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"read", ioRead},
    {"write", ioWrite},
    {"dump", ioDump},
    {nullptr, nullptr},
};

} // namespace

} // namespace engine::pb

// require finds this function by its name, with the dot of "pb.io" turned into an underscore.
extern "C" int luaopen_pb_io(lua_State* L) {
    luaL_newlib(L, engine::pb::kFunctions);
    return 1;
}
