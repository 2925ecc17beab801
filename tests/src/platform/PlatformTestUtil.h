#pragma once
// Shared set-up of the platform service tests: a fresh engine, the
// platform singletons and installed services forgotten, built-in resources
// read from a temporary folder, and a Lua state with every binding applied.
#include "support/engine/Files.h"
#include "support/engine/LuaScripts.h"
#include "support/engine/NativeRecorder.h"
#include "support/framework/FrameworkFixture.h"
#include "support/framework/InstalledFakes.h"

#include "platform/ApplicationHelper.h"
#include "platform/NativeDataWrapper.h"
#include "platform/SDKHelper.h"
#include "platform/ScreenAdapter.h"
#include "platform/SystemConfig.h"
#include "resources/ChannelManager.h"
#include "resources/ConfigUtil.h"
#include "resources/ResourceSettings.h"
#include "script/MemoryManager.h"
#include "script/UtilsFiles.h"

#include "core/EventReceiver.h"
#include "engine/core/FileUtil.h"
#include "engine/devices/Devices.h"
#include "engine/lua/Lua.h"
#include "engine/native/NativeHost.h"
#include "engine/input/Input.h"
#include "engine/runtime/Memory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform_test {

using vesk::testing::writeText;

// The bundle manager's state and the built-in resources folder.
void resetResourceLayer();
void setBuiltinResourcesRoot(const std::string& folder);

inline void resetPlatform() {
    using namespace Client::Library;
    resetResourceLayer();
    vesk::testing::withdrawInstalledServices();
    ConfigUtil::ResetSingletonForTests();
    SystemConfig::ResetSingletonForTests();
    ChannelManager::ResetSingletonForTests();
    SDKHelper::ResetSingletonForTests();
    SDKHelper::ResetActivityForTests();
    MemoryManager::ResetSingletonForTests();
    MemoryManager::ResetStateForTests();
    ApplicationHelper::ResetSingletonForTests();
    NativeDataWrapper::ResetForTests();
    ScreenAdapter::ResetForTests();
    UtilsFiles::ResetForTests();
    EventReceiver::ResetForTests();
    engine::native::NativeHost::reset();
    engine::devices::resetDevices();
    engine::Memory::reset();
    engine::Input::reset();
}

class PlatformTest : public vesk::testing::FrameworkTest, public vesk::testing::LuaStateScripts {
protected:
    PlatformTest() {
        resetPlatform();
        // Built-in resources: <temp>/builtin/<name>.txt
        std::filesystem::create_directories(m_dir.file("builtin"));
        setBuiltinResourcesRoot(m_dir.file("builtin"));
    }
    ~PlatformTest() override {
        m_bridge.reset();
        closeState();
        resetPlatform();
    }

    // The text encoded by the system's base64 tool (with its line breaks).
    std::string base64Of(const std::string& text) {
        std::string in = m_dir.file("b64-in");
        writeText(in, text);
        return vesk::testing::commandOutput("base64 '" + in + "'");
    }
    // A built-in text resource; the folder forgets what it loaded (another install).
    void builtin(const std::string& name, const std::string& content);

    // The Lua bridge as the Lua host offers it: the functions of the global
    // table "Bridge" of the test's Lua state, called by name with one argument.
    void linkBridge();

    std::unique_ptr<vesk::testing::FakeLuaEntries> m_bridge;
};

// A native backend answering from a function, recording every call.
using ScriptedBackend = vesk::testing::NativeRecorder;

} // namespace platform_test

namespace platform_test {

inline void PlatformTest::linkBridge() {
    using TextResults = Client::Library::ILuaEntryCaller::TextResults;
    m_bridge.reset();
    m_bridge = std::make_unique<vesk::testing::FakeLuaEntries>([&lua = lua()](const std::string& name,
                                                                              const std::optional<std::string>& arg) {
        TextResults out;
        auto bridge = lua.global<engine::lua::LuaRef>("Bridge");
        if (!bridge.isTable()) return TextResults{std::string()};
        auto fn = bridge.asTable().get<engine::lua::LuaRef>(name);
        if (!fn.isFunction()) return TextResults{std::string()};
        std::vector<engine::lua::LuaRef> results = arg ? fn.asFunction().callMulti(*arg) : fn.asFunction().callMulti();
        for (auto& r : results) {
            if (r.isNil()) out.push_back(std::nullopt);
            else out.push_back(r.toText().value_or(r.toString()));
        }
        return out;
    });
}

} // namespace platform_test
