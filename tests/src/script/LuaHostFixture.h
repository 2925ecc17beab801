#pragma once
// Fixture of the Lua host tests: a fresh host and bridge per test, script
// files in a temporary folder served as the host's byte source (an empty
// answer for a missing file), and helpers that run Lua in the host's
// environment.
#include "support/FrameworkFixture.h"

#include "script/LuaBridge.h"
#include "script/LuaHelper.h"

#include "engine/lua/Lua.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace lua_host_test {

using namespace Client::Library;

inline void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class LuaHostTest : public vesk::testing::FrameworkTest {
protected:
    LuaHostTest() {
        LuaHelper::ResetForTests();
        LuaBridge::ResetSingletonForTests();
        m_scripts = m_dir.file("lua");
        std::filesystem::create_directories(m_scripts);
    }
    ~LuaHostTest() override {
        LuaHelper::ResetForTests();
        LuaBridge::ResetSingletonForTests();
    }

    // Frames of at most 0.25 s (the engine clamps longer frames) adding up to seconds.
    void advance(double seconds) {
        while (seconds > 1e-9) {
            const double dt = seconds < 0.25 ? seconds : 0.25;
            tick(dt);
            seconds -= dt;
        }
    }

    // A script file of the byte source.
    void script(const std::string& name, const std::string& text) { writeFile(m_scripts + "/" + name, text); }

    // Reads the scripts folder; records every name asked for.
    LuaHelper::LoadLuaFunc folderSource() {
        return [this](const std::string& name) -> std::optional<LuaHelper::Bytes> {
            asked.push_back(name);
            std::ifstream in(m_scripts + "/" + name, std::ios::binary);
            if (!in) return LuaHelper::Bytes{};
            std::string text((std::istreambuf_iterator<char>(in)), {});
            return LuaHelper::Bytes(text.begin(), text.end());
        };
    }

    // The host, initialised, reading the scripts folder.
    std::shared_ptr<LuaHelper> initHost() {
        auto host = LuaHelper::Instance();
        host->Init();
        host->m_loadLuaFunc = folderSource();
        return host;
    }

    engine::lua::State& env() {
        auto* e = LuaHelper::Instance()->Env();
        if (!e) throw std::logic_error("no Lua environment");
        return *e;
    }
    std::vector<engine::lua::LuaRef> run(const std::string& code) { return env().run(code, "test"); }
    // Runs code and reports a Lua error as a test failure.
    void check(const std::string& code) {
        try {
            run(code);
        } catch (const engine::lua::LuaError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // The error message of code that must fail.
    std::string errorOf(const std::string& code) {
        auto r = run("return pcall(function() " + code + " end)");
        EXPECT_FALSE(r.at(0).as<bool>()) << code;
        return r.size() > 1 ? r[1].toText().value_or("") : "";
    }

    std::string m_scripts;
    std::vector<std::string> asked;
};

} // namespace lua_host_test
