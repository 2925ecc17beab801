#pragma once
// The hot-fix patch runtime. Code marks a function as a patch point with one
// macro at the top of its body:
//
//   bool UpdateManager::CheckStepVersion(int step) {
//       VESK_HOTFIX_POINT("UpdateManager.CheckStepVersion", bool, step);
//       ... own body ...
//   }
//
// While a loaded patch holds an entry for that point, the entry's Lua source
// runs instead of the body: the source is run once as a chunk in the Lua
// environment (its globals are the environment's), must return a function,
// and that function is called with the macro's arguments; its first result
// is converted to the function's return type. Unloading the patch (or
// loading another patch of the same module) gives the point its own body
// back. A point's Lua error reaches the caller as engine::lua::LuaError.
//
// The environment is the one the environment source answers (the framework
// sets it to its Lua host); while it answers none, the runtime uses a state
// of its own with every registered binding, prepared by the own-state
// preparer when one is set (the framework confines it as its host). Patch files are checked whole
// (format and digest) before anything of them is used. Main thread only.
#include "engine/hotfix/PatchFile.h"
#include "engine/lua/Lua.h"

#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::hotfix {

class PatchPoint;

class Runtime {
public:
    using InfoHook = std::function<void(const std::string& message)>;
    using EnvironmentSource = std::function<lua::State*()>;
    using StatePreparer = std::function<void(lua::State&)>;

    static Runtime& instance();

    // Receives the runtime's informational messages (loads, unloads).
    void setInfoHook(InfoHook hook) { m_infoHook = std::move(hook); }
    void setEnvironment(EnvironmentSource source) { m_environment = std::move(source); }
    // Runs on the own state once it is made, before any patch runs in it.
    void setOwnStatePreparer(StatePreparer preparer) { m_prepareOwnState = std::move(preparer); }

    // Loads a patch file, replacing the earlier patch of its module, and
    // returns the module's name. A file that fails its checks throws
    // PatchError and changes nothing.
    std::string load(std::string_view bytes);
    std::string load(std::istream& stream);
    // Withdraws the module's patch; false when it had none.
    bool unload(const std::string& module);

    bool isLoaded(const std::string& module) const { return m_modules.count(module) != 0; }
    std::vector<std::string> loadedModules() const;
    // Whether a loaded patch replaces the point.
    bool isPatched(std::string_view point) const;

    // The environment patches run in now.
    lua::State& environment();

    // Forgets every patch, the hooks and the own state (tests).
    void reset();

    struct Entry {
        std::string module;
        std::string point;
        std::string source;
        lua::LuaFunction function; // compiled in the environment it was last called in
    };

private:
    friend class PatchPoint;
    Runtime() = default;
    void attach(PatchPoint* point);
    void detach(PatchPoint* point);
    void info(const std::string& message) const {
        if (m_infoHook) m_infoHook(message);
    }
    void rebind(const std::string& point);
    const lua::LuaFunction& functionOf(Entry& entry);

    InfoHook m_infoHook;
    EnvironmentSource m_environment;
    StatePreparer m_prepareOwnState;
    std::unique_ptr<lua::State> m_ownState;
    // module -> its entries, in file order
    std::map<std::string, std::vector<std::shared_ptr<Entry>>> m_modules;
    // point -> the entry in force (the module loaded last that names it)
    std::map<std::string, std::shared_ptr<Entry>, std::less<>> m_active;
    std::multimap<std::string, PatchPoint*, std::less<>> m_points;
};

// One marked place in the code (made by VESK_HOTFIX_POINT as a static).
class PatchPoint {
public:
    explicit PatchPoint(const char* name);
    ~PatchPoint();
    PatchPoint(const PatchPoint&) = delete;
    PatchPoint& operator=(const PatchPoint&) = delete;

    const char* name() const { return m_name; }
    bool patched() const { return static_cast<bool>(m_entry); }

    template <typename R, typename... A>
    R call(const A&... args) {
        std::shared_ptr<Runtime::Entry> keep = m_entry; // an unload inside the call must not free it
        const lua::LuaFunction& fn = Runtime::instance().functionOf(*keep);
        if constexpr (std::is_void_v<R>) fn.call<void>(args...);
        else return fn.call<R>(args...);
    }

private:
    friend class Runtime;
    const char* m_name;
    std::shared_ptr<Runtime::Entry> m_entry;
};

} // namespace engine::hotfix

#define VESK_HOTFIX_POINT(pointName, ReturnType, ...)                  \
    static ::engine::hotfix::PatchPoint vesk_hotfix_point_{pointName}; \
    if (vesk_hotfix_point_.patched()) return vesk_hotfix_point_.call<ReturnType>(__VA_ARGS__)
