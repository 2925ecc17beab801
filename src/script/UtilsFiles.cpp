#include "script/UtilsFiles.h"

#include "core/LogUtils.h"
#include "core/ObjectArray.h"
#include "script/ScriptFiles.h"
#include "script/Utils.h"

#include "engine/core/FileUtil.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Messages.h"


#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace Client::Library {

namespace fs = std::filesystem;

namespace {
std::optional<std::string>& streamingDir() {
    static std::optional<std::string> dir;
    return dir;
}

[[noreturn]] void refused(const char* operation, const std::string& path) {
    throw std::runtime_error(std::string(operation) + ": path outside the app's folders: " + path);
}

// One mip level down: each pixel the mean of the 2x2 block it covers.
std::vector<engine::Color32> halve(const std::vector<engine::Color32>& px, int w, int h, int& nw, int& nh) {
    nw = std::max(1, w / 2);
    nh = std::max(1, h / 2);
    std::vector<engine::Color32> out(static_cast<std::size_t>(nw) * nh);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            int r = 0, g = 0, b = 0, a = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const auto& c = px[static_cast<std::size_t>(std::min(h - 1, 2 * y + dy)) * w + std::min(w - 1, 2 * x + dx)];
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    a += c.a;
                }
            out[static_cast<std::size_t>(y) * nw + x] = {static_cast<std::uint8_t>((r + 2) / 4), static_cast<std::uint8_t>((g + 2) / 4),
                                                         static_cast<std::uint8_t>((b + 2) / 4), static_cast<std::uint8_t>((a + 2) / 4)};
        }
    return out;
}
} // namespace

const std::string& UtilsFiles::StreamingAssetsDir() {
    if (!streamingDir()) streamingDir() = engine::Application::temporaryCachePath();
    return *streamingDir();
}

void UtilsFiles::ResetForTests() { streamingDir().reset(); }

std::string UtilsFiles::ReadAllText(const std::string& fileName, const char* operation) {
    auto path = ScriptFiles::Allowed(fileName, operation);
    if (!path) refused(operation, fileName);
    auto text = engine::readFile(*path);
    if (!text) throw std::runtime_error(std::string(operation) + ": cannot open " + fileName);
    return *text;
}

void UtilsFiles::WriteAllText(const std::string& text, const std::string& fileName, const char* operation) {
    auto path = ScriptFiles::Allowed(fileName, operation);
    if (!path) refused(operation, fileName);
    // The folder must exist, as for any file write.
    fs::path parent = fs::path(*path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent))
        throw std::runtime_error(std::string(operation) + ": no folder for " + fileName);
    std::string error;
    if (!engine::writeFileAtomic(*path, text, &error))
        throw std::runtime_error(std::string(operation) + ": cannot write " + fileName + ": " + error);
}

void UtilsFiles::SaveText(const std::string& text, const std::string& fileName) {
    WriteAllText(text, fileName, "SaveText");
}

std::optional<std::string> UtilsFiles::LoadText(const std::string& fileName) {
    auto path = ScriptFiles::Allowed(fileName, "LoadText");
    if (!path) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(*path, ec)) return std::nullopt;
    auto text = engine::readFile(*path);
    if (!text) throw std::runtime_error("LoadText: cannot open " + fileName);
    return text;
}

void UtilsFiles::ForeachFile(const std::string& fileDir, const FileAction& eachFile) {
    auto dir = ScriptFiles::Allowed(fileDir, "ForeachFile");
    if (!dir) return;
    if (!fs::is_directory(*dir)) throw std::runtime_error("ForeachFile: could not find a part of the path " + fileDir);
    std::vector<FileEntry> files;
    for (const auto& e : fs::directory_iterator(*dir)) {
        if (!e.is_regular_file()) continue;
        FileEntry f;
        f.FullName = e.path().string();
        f.Name = e.path().filename().string();
        f.Extension = e.path().extension().string();
        f.DirectoryName = e.path().parent_path().string();
        f.Length = static_cast<std::int64_t>(e.file_size());
        files.push_back(std::move(f));
    }
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        if (eachFile) eachFile(*it);
}

void UtilsFiles::LoadScene(const std::string& name, const std::any& msg) {
    engine::SceneObject* fade = nullptr;
    for (auto* obj : engine::World::instance().objects())
        if (!obj->isDestroyed() && obj->activeInHierarchy() && obj->compareTag("FadeScene")) {
            fade = obj;
            break;
        }
    if (!fade) throw std::runtime_error("LoadScene: no scene object is tagged FadeScene");
    engine::Messages::send(*fade, "LoadScene", std::any(MakeObjectArray(name, msg)));
}

void UtilsFiles::ScreenShotToPNG(int power, const std::string& dir) {
    auto path = ScriptFiles::Allowed(dir, "ScreenShotToPNG");
    if (!path) return;
    if (power < 0) throw std::invalid_argument("ScreenShotToPNG: power must not be negative");
    if (power > 2) power = 2;
    // The screen (or the active render target) into a 24-bit texture with mip levels.
    int w = engine::Screen::width(), h = engine::Screen::height();
    auto screen = std::make_shared<engine::Texture2D>(w, h, engine::TextureFormat::RGB24, true);
    screen->readPixels(engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
    screen->apply();
    std::vector<engine::Color32> level = screen->pixels32();
    for (int i = 0; i < power; ++i) {
        int nw = 0, nh = 0;
        level = halve(level, w, h, nw, nh);
        w = nw;
        h = nh;
    }
    // The mip level `power` in a texture of the default format.
    auto small = std::make_shared<engine::Texture2D>(w, h);
    small->setPixels32(level);
    small->apply();
    auto png = small->encodeToPNG();
    screen.reset();
    small.reset();
    if (png.empty()) throw std::runtime_error("ScreenShotToPNG: the image cannot be encoded");
    std::string error;
    if (!engine::writeFileAtomic(*path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &error))
        throw std::runtime_error("ScreenShotToPNG: " + error);
}

} // namespace Client::Library

// ---- offered to Lua ----
#include "engine/lua/Lua.h"

#include <cmath>

namespace {
using Client::Library::FileEntry;
using Client::Library::Utils;
using Json = nlohmann::ordered_json;

// A Lua value as JSON and back: tables with the keys 1..n only are arrays,
// other tables objects (number keys as text), nil is null.
struct LuaJson {
    Json value;
};
} // namespace

template <>
struct engine::lua::Stack<LuaJson> {
    static void push(lua_State* L, const LuaJson& v) { pushJson(L, v.value, 0); }
    static LuaJson get(lua_State* L, int idx) { return LuaJson{toJson(L, lua_absindex(L, idx), 0)}; }
    static int match(lua_State*, int) { return 1; }

    static void pushJson(lua_State* L, const Json& j, int depth) {
        if (!lua_checkstack(L, 3)) throw engine::lua::LuaError("JSON too deep for the Lua stack");
        switch (j.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded: lua_pushnil(L); break;
        case Json::value_t::boolean: lua_pushboolean(L, j.get<bool>()); break;
        case Json::value_t::number_integer: lua_pushinteger(L, j.get<std::int64_t>()); break;
        case Json::value_t::number_unsigned: lua_pushinteger(L, static_cast<lua_Integer>(j.get<std::uint64_t>())); break;
        case Json::value_t::number_float: lua_pushnumber(L, j.get<double>()); break;
        case Json::value_t::string: {
            const auto& s = j.get_ref<const std::string&>();
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case Json::value_t::array: {
            lua_createtable(L, static_cast<int>(j.size()), 0);
            lua_Integer i = 0;
            for (const auto& e : j) {
                pushJson(L, e, depth + 1);
                lua_rawseti(L, -2, ++i);
            }
            break;
        }
        case Json::value_t::object:
        case Json::value_t::binary: {
            lua_createtable(L, 0, static_cast<int>(j.size()));
            if (j.is_object())
                for (const auto& [k, e] : j.items()) {
                    lua_pushlstring(L, k.data(), k.size());
                    pushJson(L, e, depth + 1);
                    lua_rawset(L, -3);
                }
            break;
        }
        }
    }

    static Json toJson(lua_State* L, int idx, int depth) {
        if (depth > 100) throw engine::lua::ConversionError("table nested too deep (or cyclic) for JSON");
        switch (lua_type(L, idx)) {
        case LUA_TNIL:
        case LUA_TNONE: return nullptr;
        case LUA_TBOOLEAN: return lua_toboolean(L, idx) != 0;
        case LUA_TNUMBER:
            if (lua_isinteger(L, idx)) return static_cast<std::int64_t>(lua_tointeger(L, idx));
            if (!std::isfinite(lua_tonumber(L, idx))) throw engine::lua::ConversionError("a NaN or infinite number has no JSON form");
            return lua_tonumber(L, idx);
        case LUA_TSTRING: {
            std::size_t n = 0;
            const char* s = lua_tolstring(L, idx, &n);
            return std::string(s, n);
        }
        case LUA_TTABLE: break;
        default:
            throw engine::lua::ConversionError(std::string("a ") + luaL_typename(L, idx) + " has no JSON form");
        }
        if (!lua_checkstack(L, 4)) throw engine::lua::LuaError("table too deep for the Lua stack");
        const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
        lua_Integer count = 0;
        bool arrayKeys = true;
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            ++count;
            if (!lua_isinteger(L, -2) || lua_tointeger(L, -2) < 1 || lua_tointeger(L, -2) > n) arrayKeys = false;
            lua_pop(L, 1);
        }
        if (arrayKeys && count == n && n > 0) {
            Json arr = Json::array();
            for (lua_Integer i = 1; i <= n; ++i) {
                lua_rawgeti(L, idx, i);
                arr.push_back(toJson(L, lua_gettop(L), depth + 1));
                lua_pop(L, 1);
            }
            return arr;
        }
        Json obj = Json::object();
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            std::string key;
            if (lua_type(L, -2) == LUA_TSTRING) {
                std::size_t kn = 0;
                const char* k = lua_tolstring(L, -2, &kn);
                key.assign(k, kn);
            } else if (lua_type(L, -2) == LUA_TNUMBER) {
                lua_pushvalue(L, -2);
                key = lua_tostring(L, -1); // a copy: the original key stays a number for lua_next
                lua_pop(L, 1);
            } else {
                std::string kind = luaL_typename(L, -2);
                lua_pop(L, 2);
                throw engine::lua::ConversionError("a " + kind + " key has no JSON form");
            }
            obj[key] = toJson(L, lua_gettop(L), depth + 1);
            lua_pop(L, 1);
        }
        return obj;
    }
};

namespace {
VESK_LUA_BINDINGS(bindUtilsFiles) {
    lua.bindClass<FileEntry>("Client.Library.FileEntry")
        .field("FullName", &FileEntry::FullName)
        .field("Name", &FileEntry::Name)
        .field("Extension", &FileEntry::Extension)
        .field("DirectoryName", &FileEntry::DirectoryName)
        .field("Length", &FileEntry::Length);
    lua.bindClass<Utils>("Client.Library.Utils")
        .staticProperty("StreamingAssetsDir", [] { return Utils::StreamingAssetsDir(); })
        .constant("EPS", Utils::EPS)
        .staticFunction("FromJson",
                        [](const std::string& json) {
                            Client::Library::JsonUtil::CheckDepth(json); // the tables are made recursively
                            return LuaJson{Json::parse(json)};
                        })
        .staticFunction("ToJson",
                        [](const LuaJson& obj) -> std::optional<std::string> {
                            if (obj.value.is_null()) return std::nullopt;
                            return obj.value.dump();
                        })
        .staticFunction("LoadJson",
                        [](const std::string& fileName) {
                            const std::string text = Utils::ReadAllText(fileName, "LoadJson");
                            Client::Library::JsonUtil::CheckDepth(text);
                            return LuaJson{Json::parse(text)};
                        })
        .staticFunction("WriteJson",
                        [](const LuaJson& obj, const std::string& fileName) {
                            if (!obj.value.is_null()) Utils::WriteAllText(obj.value.dump(), fileName, "WriteJson");
                        })
        .staticFunction("SaveText", &Utils::SaveText)
        .staticFunction("LoadText", &Utils::LoadText)
        .staticFunction("ForeachFile", &Utils::ForeachFile)
        .staticFunction("LoadScene",
                        [](const std::string& name, engine::lua::LuaRef msg) { Utils::LoadScene(name, std::any(msg)); })
        .staticFunction("ScreenShotToPNG", &Utils::ScreenShotToPNG)
        .staticFunction("ExecuteSync", &Utils::ExecuteSync)
        .staticFunction("RunProcessSync", &Utils::RunProcessSync)
        .staticFunction("RunProcessSyncWithResult", &Utils::RunProcessSyncWithResult);
}
} // namespace

