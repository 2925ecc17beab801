/*
 * Builds one Lua state, feeds it scripts and takes it down again without closing it under a
 * running call. A require goes through CustomLoaderMethod and LoadFile goes directly, but both end
 * in ReadFile, which asks the cache first and m_loadLuaFunc second. DeInit moves the state out of
 * m_luaEnv into the DisposeLuaEnv coroutine, which waits and then closes it. A state that refuses
 * to close is parked in m_dropped, and ModuleUpdate tries it again on later frames. During the
 * wait m_isInit can still be true while m_luaEnv is already null, so LoadFile, LuaGC and
 * ModuleUpdate test both.
 */
#include "script/LuaHelper.h"

#include "core/LogUtils.h"
#include "resources/AssetManager.h"

#include "engine/async/Awaitables.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/lua/CallbackGuard.h"
#include "engine/pb/PbModules.h"

#include <stdexcept>
#include <string_view>
#include <utility>

VESK_REGISTER_CLASS(Client::Library::LuaHelper, "Client.Library.LuaHelper", Client::Library::Base::IGameModule)

namespace Client::Library {

using engine::lua::CallbackGuard;
using engine::lua::LuaError;
using engine::lua::LuaTable;
using engine::lua::State;
using VESKUtility::LogUtils;

namespace {

// The scripts of the asset group "lua", read through the asset manager's
// instance: an empty array for a file the group does not have.
LuaHelper::LoadLuaFunc AssetLuaSource() {
    std::weak_ptr<AssetManager> manager = AssetManager::Instance();
    return [manager](const std::string& _fileName) -> std::optional<LuaHelper::Bytes> {
        auto am = manager.lock();
        // No manager gives no answer, which LoadFile logs as an error without calling back. The
        // empty array for a missing file makes it call back with false instead.
        if (!am) return std::nullopt;
        std::optional<LuaHelper::Bytes> bytes = am->LoadLua(_fileName);
        return bytes ? std::move(bytes) : LuaHelper::Bytes{};
    };
}

} // namespace

LuaHelper::LuaHelper() = default;

LuaHelper::~LuaHelper() {
    if (m_disposeHandle) m_disposeHandle->dispose();
}

// Does nothing while the disposal of a live environment is waiting, since m_isInit stays true
// until DisposeLuaEnv ends.
void LuaHelper::Init() {
    if (m_isInit) return;
    if (m_disposeHandle) {
        // Reached when DeInit was called while not initialised. Left uncancelled, its routine
        // would wake later and clear m_loadLuaFunc and m_isInit under the new environment.
        m_disposeHandle->dispose();
        m_disposeHandle.reset();
        LogUtils::LogError("Find a coroutine in func.");
    }
    auto env = std::make_unique<State>();
    env->applyBindings();
    m_luaEnv = std::move(env);
    m_loadLuaFunc = AssetLuaSource();
    LoadProtoBuffLibs();
    // Replaces and removes package.searchers entries by number, so it runs before addLoader below.
    ConfineState(m_luaEnv->luaState());
    // The helper owns the state and the state holds this loader, so a strong pointer here would
    // keep both alive for good.
    m_luaEnv->addLoader([weak = weak_from_this()](std::string& name) -> std::optional<Bytes> {
        auto self = weak.lock();
        return self ? self->CustomLoaderMethod(name) : std::nullopt;
    });
    m_isInit = true;
}

void LuaHelper::LoadProtoBuffLibs() { engine::pb::preloadModules(m_luaEnv->luaState()); }

std::optional<LuaHelper::Bytes> LuaHelper::CustomLoaderMethod(std::string& _fileName) {
    // The name is rewritten in place: "ui.main" becomes "ui/main.lua".
    for (char& c : _fileName)
        if (c == '.') c = '/';
    _fileName += ".lua";
    std::optional<Bytes> bytes = ReadFile(_fileName);
    // An empty answer is the byte source's "no such file": require reports
    // the module as not found instead of running an empty chunk.
    if (bytes && bytes->empty()) return std::nullopt;
    return bytes;
}

std::optional<LuaHelper::Bytes> LuaHelper::ReadFile(const std::string& _fileName) {
    if (auto it = m_luaCache.find(_fileName); it != m_luaCache.end()) return it->second;
    if (!m_loadLuaFunc) return std::nullopt;
    std::optional<Bytes> bytes = m_loadLuaFunc(_fileName);
    // Missing files are not remembered, so a file that turns up later is found by the next read.
    if (bytes && !bytes->empty()) m_luaCache.insert_or_assign(_fileName, *bytes);
    return bytes;
}

void LuaHelper::LoadFile(const LuaTable& _scriptEnv, const std::string& _fileName, FinishedAction _onFinished,
                         const std::string& _chunkName) {
    if (!m_isInit) return;
    if (!m_luaEnv) {
        LogUtils::LogError("luaEnv is null.");
        return;
    }
    // The chunk may start the disposal (DeInit): the disposal holds the
    // environment and closes it no earlier than the next frame.
    State* env = m_luaEnv.get();
    std::optional<Bytes> bytes;
    try {
        // m_loadLuaFunc can be a Lua function set by a script, so the read itself can raise a Lua
        // error.
        bytes = ReadFile(_fileName);
    } catch (const LuaError&) {
        CallbackGuard::logError("LuaHelper.LoadFile " + _fileName, std::current_exception());
        return;
    }
    if (!bytes) {
        LogUtils::LogError("bytes is null.");
        return;
    }
    auto finished = CallbackGuard::wrap(std::move(_onFinished), "LuaHelper.LoadFile " + _fileName + " callback");
    if (bytes->empty()) {
        if (finished) finished(false, std::nullopt);
        return;
    }
    Results results;
    try {
        const std::string_view chunk(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        results = env->run(chunk, _chunkName, _scriptEnv);
    } catch (const LuaError&) {
        CallbackGuard::logError("LuaHelper.LoadFile " + _fileName, std::current_exception());
        return;
    }
    if (finished) finished(true, std::move(results));
}

LuaTable LuaHelper::NewTable() const {
    if (!m_luaEnv) throw std::logic_error("LuaHelper.NewTable: the Lua environment does not exist");
    return m_luaEnv->newTable();
}

LuaTable LuaHelper::Global() const {
    if (!m_luaEnv) throw std::logic_error("LuaHelper.Global: the Lua environment does not exist");
    return m_luaEnv->globals();
}

void LuaHelper::LuaGC() {
    if (m_isInit && m_luaEnv) m_luaEnv->fullGc();
}

void LuaHelper::ModuleUpdate(float, float) {
    // Stands outside the m_isInit test, because parked states can outlast the disposal that parked
    // them.
    if (!m_dropped.empty()) CloseDropped();
    if (m_isInit && m_luaEnv) m_luaEnv->tick();
}

void LuaHelper::DeInit() {
    m_luaCache.clear();
    if (m_disposeHandle) {
        // A second DeInit stops the first routine, which then hands its environment to Drop.
        m_disposeHandle->dispose();
        m_disposeHandle.reset();
    }
    engine::async::CancellationSource stop;
    auto token = stop.token();
    DisposeLuaEnv(token);
    m_disposeHandle = engine::rx::Disposable([stop]() mutable { stop.cancel(); });
}

engine::async::Task<> LuaHelper::DisposeLuaEnv(engine::async::CancellationToken _token) {
    std::weak_ptr<LuaHelper> weak = weak_from_this();
    // Taken out of the member first, so that no new LoadFile reaches the environment, while a
    // chunk still running in it keeps a live state.
    std::unique_ptr<State> env = std::move(m_luaEnv);
    int counter = 2;
    for (;;) {
        // A counter of 2 gives two tries: read is 2, then 1, and at 0 the loop ends. Two failed
        // closes log 1 and 0 as the tries left.
        const int read = counter--;
        if (read <= 0) break;
        bool stopped = false;
        try {
            co_await engine::async::WaitForSeconds{1.0, _token};
        } catch (const engine::async::OperationCanceledError&) {
            stopped = true;
        }
        // Locked again after each wait and not held across it, so a waiting disposal does not keep
        // the helper alive.
        auto self = weak.lock();
        if (stopped || !self) {
            // A stopped routine leaves the host alone; its environment is only closed.
            if (self) self->Drop(std::move(env));
            co_return;
        }
        try {
            if (!env) throw LuaError("no Lua environment to dispose of");
            env->close();
            env.reset();
            break;
        } catch (const std::exception&) {
            engine::Log::warning(engine::format("LuaEnv dispose failed, try again later: {0}", counter));
        }
    }
    auto self = weak.lock();
    if (!self) co_return;
    // Still set only when both tries failed; a successful close has reset it.
    if (env) self->Drop(std::move(env));
    self->m_loadLuaFunc = nullptr;
    if (self->m_disposeHandle) {
        // Moved out first, so the member is already empty while dispose runs. The routine's waits
        // are over by now, so the cancel interrupts nothing.
        auto handle = std::move(*self->m_disposeHandle);
        self->m_disposeHandle.reset();
        handle.dispose();
    }
    self->m_isInit = false;
}

void LuaHelper::Drop(std::unique_ptr<State> _env) {
    if (!_env) return;
    try {
        _env->close();
    } catch (const LuaError&) {
        m_dropped.push_back(std::move(_env)); // a call into it is still running
    }
}

void LuaHelper::CloseDropped() {
    // Emptied before the loop, as Drop pushes states that still refuse to close back into
    // m_dropped.
    auto dropped = std::move(m_dropped);
    m_dropped.clear();
    for (auto& env : dropped) Drop(std::move(env));
}

void LuaHelper::ResetForTests() {
    if (auto self = m_instance) {
        if (self->m_disposeHandle) self->m_disposeHandle->dispose();
        self->m_disposeHandle.reset();
        if (self->m_luaEnv) self->m_luaEnv->close();
        self->m_luaEnv.reset();
        for (auto& env : self->m_dropped) env->close();
        self->m_dropped.clear();
        self->m_isInit = false;
        self->m_loadLuaFunc = nullptr;
    }
    ResetSingletonForTests();
}

} // namespace Client::Library
