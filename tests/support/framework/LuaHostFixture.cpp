#include "support/framework/LuaHostFixture.h"

#include "support/engine/Files.h"

#include "script/LuaBridge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace vesk::testing {

using Client::Library::LuaBridge;
using Client::Library::LuaHelper;

LuaHost::LuaHost() {
    resetHost();
    m_scripts = m_scriptDir.file("lua");
    std::filesystem::create_directories(m_scripts);
}

LuaHost::~LuaHost() { resetHost(); }

void LuaHost::resetHost() {
    LuaHelper::ResetForTests();
    LuaBridge::ResetSingletonForTests();
}

engine::lua::State& LuaHost::lua() {
    auto* env = LuaHelper::Instance()->Env();
    if (!env) {
        ADD_FAILURE() << "the Lua host has no environment (not initialised)";
        throw std::logic_error("no Lua environment");
    }
    return *env;
}

void LuaHost::startHost() { LuaHelper::Instance()->Init(); }

std::shared_ptr<LuaHelper> LuaHost::initHost() {
    auto host = LuaHelper::Instance();
    host->Init();
    host->m_loadLuaFunc = folderSource();
    return host;
}

LuaHelper::LoadLuaFunc LuaHost::folderSource() {
    return [this](const std::string& name) -> std::optional<LuaHelper::Bytes> {
        asked.push_back(name);
        const std::string path = m_scripts + "/" + name;
        if (!std::filesystem::is_regular_file(path)) return LuaHelper::Bytes{};
        const std::string text = readText(path);
        return LuaHelper::Bytes(text.begin(), text.end());
    };
}

void LuaHost::script(const std::string& name, const std::string& text) { writeText(m_scripts + "/" + name, text); }

} // namespace vesk::testing
