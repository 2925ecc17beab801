#pragma once
// The Lua host of the framework in tests: the host and the bridge fresh for
// each test (and reset at its end), chunks run in the host's environment,
// and script files in a temporary folder served as the host's byte source
// (an empty answer for a missing file). LuaHost is a mixin for fixtures that
// derive from another framework fixture; LuaHostTest is the plain fixture.
#include "support/engine/Files.h"
#include "support/engine/LuaScripts.h"
#include "support/framework/FrameworkFixture.h"

#include "script/LuaBridge.h"
#include "script/LuaHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vesk::testing {

class LuaHost : public LuaScripts {
public:
    LuaHost();
    ~LuaHost() override;

protected:
    // The host's environment (a test failure and an exception when the
    // host has none).
    engine::lua::State& lua() override;
    // Initialises the host (without a byte source).
    void startHost();
    // Resets the host and the bridge now (the mixin does it again at its end).
    void resetHost();
    // The host, initialised, reading the scripts folder.
    std::shared_ptr<Client::Library::LuaHelper> initHost();
    // The scripts folder as a byte source; records every name asked for.
    Client::Library::LuaHelper::LoadLuaFunc folderSource();
    // A script file of the byte source.
    void script(const std::string& name, const std::string& text);

    TempDir m_scriptDir;
    std::string m_scripts; // the scripts folder
    std::vector<std::string> asked;
};

class LuaHostTest : public FrameworkTest, public LuaHost {};

} // namespace vesk::testing
