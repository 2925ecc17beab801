// JSON readers of the framework: JsonUtil, Utils.FromJson (C++ and the Lua
// functions, which turn the value into tables), the field-based list and
// dictionary wrappers and the file forms of Utils. A text that JsonUtil reads
// must write and read back to the same text.
#include "FuzzSupport.h"

#include "platform/JsonSerialization.h"
#include "platform/JsonUtil.h"
#include "script/UtilsFiles.h"
#include "script/UtilsJson.h"

#include "engine/lua/Lua.h"

#include <map>

using namespace Client::Library;

namespace {
template <typename F>
void guarded(F f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto& eng = vesk::fuzz::Engine::get();
    const std::string text = vesk::fuzz::text(data, size);

    guarded([&] {
        JsonValue v = JsonUtil::Deserialize(text);
        const std::string once = JsonUtil::Serialize(v);
        const std::string twice = JsonUtil::Serialize(JsonUtil::Deserialize(once));
        if (once != twice) vesk::fuzz::fail("JsonUtil round trip changed the text");
    });
    guarded([&] { (void)UtilsJson::FromJson<nlohmann::ordered_json>(text); });
    guarded([&] { (void)UtilsJson::FromJson<std::map<std::string, nlohmann::ordered_json>>(text); });
    guarded([&] {
        auto list = VESKUtility::JsonSerialization::Serialization<int>::FromJson(text);
        (void)list.ToJson();
    });
    guarded([&] {
        auto dict = VESKUtility::JsonSerialization::Serialization<std::string, nlohmann::json>::FromJson(text);
        (void)dict.ToJson();
    });
    static const std::string path = (eng.root() / "persistent" / "fuzz.json").string();
    guarded([&] {
        UtilsFiles::SaveText(text, path);
        (void)UtilsFiles::LoadJson<nlohmann::ordered_json>(path);
    });
    static engine::lua::State* lua = [] {
        auto* s = new engine::lua::State();
        s->applyBindings();
        s->run(R"(
            local U, J = Client.Library.Utils, Client.Library.JsonUtil
            function fuzz(text, path)
              local ok, v = pcall(U.FromJson, text)
              if ok and v ~= nil then pcall(U.ToJson, v) end
              pcall(U.LoadJson, path)
              pcall(J.Deserialize, text)
            end
        )",
               "fuzz");
        return s;
    }();
    lua->call<void>("fuzz", text, path);
    // Collected now: what an input allocates is freed with it (else every input looks like a leak to check).
    lua_gc(lua->luaState(), LUA_GCCOLLECT, 0);
    return 0;
}
