#pragma once
// The one Lua environment of the client. It is made on demand, reads script
// files from the asset group "lua" through a loader that maps module names to
// file names and a byte cache, runs a file into a table the caller gives,
// is ticked every frame, collects garbage on request, and is disposed of one
// second (game time) after DeInit, with one retry. A plain singleton and a
// game module. Main thread only.
//
// Scripts arrive with downloaded resources, so they get no way to load
// native code or run a command, reach files only inside the app's folders
// (ScriptFiles), and load text chunks only, whichever road they take
// (require, LoadFile, load, loadfile, dofile): crafted bytecode can crash the
// virtual machine (LuaHelperSandbox.cpp).
#include "core/Singleton.h"

#include "engine/async/Cancellation.h"
#include "engine/async/Observable.h"
#include "engine/async/Task.h"
#include "engine/lua/Lua.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Client::Library {

class LuaHelper : public Base::Singleton<LuaHelper>, public std::enable_shared_from_this<LuaHelper> {
public:
    using Bytes = std::vector<std::uint8_t>;
    // Source of script bytes by file name: an empty array for a file it does
    // not have, nothing when it gives no answer at all.
    using LoadLuaFunc = std::function<std::optional<Bytes>(const std::string& _fileName)>;
    using Results = std::vector<engine::lua::LuaRef>;
    // (the file was there, the chunk's results); (false, nothing) for a missing file.
    using FinishedAction = std::function<void(bool _hasFile, const std::optional<Results>& _results)>;

    static constexpr const char* DefaultChunkName = "chunk";

    LuaHelper();
    ~LuaHelper() override;
    LuaHelper(const LuaHelper&) = delete;
    LuaHelper& operator=(const LuaHelper&) = delete;

    // ---- module ----
    void Initialize() override {}
    bool EnableUpdate() const override { return true; }
    // The per-frame tick of the environment, while initialised.
    void ModuleUpdate(float _elapseSeconds, float _realElapseSeconds) override;
    void OnShutdown() override { DeInit(); }
    void OnRestart() override { DeInit(); }

    // ---- environment ----
    // Makes the environment unless initialised: bindings, byte source, the
    // protobuf modules and the script loader.
    void Init();
    // Empties the cache and starts the delayed disposal; IsInit stays as it
    // is until the disposal ends.
    void DeInit();
    // Reads the file (its name is used as given) and runs it with _scriptEnv
    // as its environment. A Lua error is logged with its traceback, and the
    // callback is not called.
    void LoadFile(const engine::lua::LuaTable& _scriptEnv, const std::string& _fileName,
                  FinishedAction _onFinished = nullptr, const std::string& _chunkName = DefaultChunkName);
    // Cached read; non-empty answers of the byte source are kept until DeInit.
    std::optional<Bytes> ReadFile(const std::string& _fileName);
    // A new empty table, and the global table, of the live environment;
    // without one they throw std::logic_error.
    engine::lua::LuaTable NewTable() const;
    engine::lua::LuaTable Global() const;
    bool IsInit() const { return m_isInit; }
    // A full collection, when initialised.
    void LuaGC();

    // The live environment; null before Init and from the start of a disposal.
    engine::lua::State* Env() const { return m_luaEnv.get(); }
    // A disposal is pending.
    bool IsDisposing() const { return m_disposeHandle.has_value(); }

    // Closes every environment at once and forgets the singleton (tests).
    static void ResetForTests();

    // Trims and confines the standard libraries of a new state as the
    // host's own: no native code, no commands, file roads only inside the
    // app's folders, text chunks only. For every state that runs scripts
    // which arrive with downloads.
    static void ConfineState(lua_State* _state);

    LoadLuaFunc m_loadLuaFunc;

private:
    std::optional<Bytes> CustomLoaderMethod(std::string& _fileName);
    void LoadProtoBuffLibs();
    engine::async::Task<> DisposeLuaEnv(engine::async::CancellationToken _token);
    // Closes an environment that is no longer used, now or once no call into it runs.
    void Drop(std::unique_ptr<engine::lua::State> _env);
    void CloseDropped();

    std::optional<engine::rx::Disposable> m_disposeHandle;
    std::unique_ptr<engine::lua::State> m_luaEnv;
    bool m_isInit = false;
    std::unordered_map<std::string, Bytes> m_luaCache;
    std::vector<std::unique_ptr<engine::lua::State>> m_dropped;
};

} // namespace Client::Library
