/*
 * Waits frame by frame until the boot has reached its game run and the Lua environment is up, then
 * reads the file and runs it once. Errors come in two ways, as the exception caught in frame and
 * as log entries passed to sawError; both lead to fail, which keeps the first text and asks the
 * application to quit.
 */
#include "ScriptRunner.h"

#include "boot/VESKGameRunState.h"
#include "boot/Launcher.h"
#include "script/LuaHelper.h"

#include "engine/core/Log.h"
#include "engine/lua/Lua.h"
#include "engine/runtime/Application.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace vesk_app {

namespace {
bool gameStarted() {
    auto* launcher = Client::Library::Launcher::instance();
    if (!launcher || !launcher->BootFsm()) return false;
    auto state = launcher->BootFsm()->CurrentState();
    if (!std::dynamic_pointer_cast<Client::Library::VESKGameRunState>(state)) return false;
    if (!Client::Library::LuaHelper::Inited()) return false;
    auto lua = Client::Library::LuaHelper::Instance();
    return lua && lua->IsInit() && lua->Env();
}
} // namespace

// The exit code of a run that a script's Lua error ended.
constexpr int kScriptFailed = 4;

void ScriptRunner::fail(const std::string& text) {
    if (!m_failure.empty()) return;
    m_failure = text;
    engine::Application::quit(kScriptFailed);
}

void ScriptRunner::frame() {
    if (m_ran || !gameStarted()) return;
    // Set before the file is opened, so a failed read is not tried again next frame.
    m_ran = true;
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        const std::string what = "[script] cannot read " + m_path;
        engine::Log::error(what);
        fail(what);
        return;
    }
    const std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Log::info("[script] running " + m_path);
    try {
        // Lua takes a chunk name with a leading "@" as a file name, so its messages begin with
        // "path:line:", the form sawError searches for.
        Client::Library::LuaHelper::Instance()->Env()->run(chunk, "@" + m_path);
    } catch (const engine::lua::LuaError& e) {
        const std::string what = "[script] " + m_path + " failed: " + e.what();
        // The host passes logged errors to sawError, which may record this one with its stack
        // trace first; the fail below then changes nothing.
        engine::Log::error(what);
        fail(what);
    }
}

void ScriptRunner::sawError(const std::string& text) {
    if (!m_ran || !m_failure.empty()) return;
    // A Lua error from a function of the file: its place or traceback names it.
    if (text.find(m_path + ":") == std::string::npos) return;
    fail(text);
}

} // namespace vesk_app
