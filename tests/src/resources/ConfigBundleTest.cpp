// The app configuration replaced by the bundle asset "appConfig" (plain
// JSON) loaded through the asset manager into the group "config": values,
// the finished callback, failures that keep the earlier values, and the
// call from Lua.
#include "AssetTestUtil.h"

#include "platform/NativeDataWrapper.h"
#include "resources/ConfigUtil.h"
#include "script/LuaHelper.h"

#include "engine/core/Log.h"
#include "engine/lua/Lua.h"

using namespace res_test;
using engine::LogLevel;

namespace {

// The path inside the bundle line must agree with kConfMapLine, which names the same bundle
// without its ".asset" ending.
const char* kConfLayout = "bundle sources/product/misc/conf.asset\nfile conf/appConfig.txt\n";
const char* kConfMapLine = "appConfig,.txt,0,sources/product/misc/conf\n";
// Raw UTF-8 stays as it is: the bundle form has no ASCII step.
const char* kBundleConfig = R"({"server": "https://game.example/api", "name": "名字", "limit": 7, "flag": true})";

// Each test starts from a known old configuration, packs bundles, boots the asset manager and then
// loads, so the checks can tell replaced values from kept ones.
class ConfigBundleTest : public AssetTest {
protected:
    ConfigBundleTest() {
        // The resets come before instance(), so the pointer kept in config belongs to the fresh
        // singleton and not to one left by an earlier test.
        ConfigUtil::ResetSingletonForTests();
        NativeDataWrapper::ResetForTests();
        config = ConfigUtil::instance();
        // "server" also exists in the bundle text while "only-old" does not. The first shows
        // whether new values arrived, the second whether old ones were dropped. The dictionary is
        // const behind a shared pointer, so it is exchanged whole and not edited in place.
        config->m_dict = std::make_shared<const ConfigUtil::Dictionary>(
            ConfigUtil::ParsePlainConfig(R"({"server": "https://old.example", "only-old": 1})"));
    }
    ~ConfigBundleTest() override {
        // The Lua host goes first, while the ConfigUtil its scripts reached still exists.
        LuaHelper::ResetForTests();
        ConfigUtil::ResetSingletonForTests();
    }
    // The configuration bundle with the map, a text bundle, and appConfig
    // in a bundle of its own.
    void packWith(const std::string& mapExtra, const std::string& appConfig) {
        // With an empty mapExtra the map lists "hello" alone, so looking up appConfig fails
        // although its bundle is packed below.
        source("config/asset_mapping.txt", "hello,.txt,0,sources/product/misc/text\n" + mapExtra);
        source("text/hello.txt", "hello world");
        source("conf/appConfig.txt", appConfig);
        pack(std::string("bundle sources/product/config.asset\nfile config/asset_mapping.txt\n"
                         "bundle sources/product/misc/text.asset\nfile text/hello.txt\n") +
             kConfLayout);
        // Booting comes last because the map and the bundles must be on disk by then.
        boot();
    }
    // Runs LoadFromBundle to the end of its load; the number of finished calls.
    int loadFromBundle() {
        int finished = 0;
        config->LoadFromBundle([&finished] { ++finished; });
        // The wait watches the group's task list and not the counter, because a failed load never
        // raises the counter. The callback also holds a reference to the local counter, so the
        // load has to end before this function returns.
        pump([&] { return am->LoadingTaskIDs("config").empty(); });
        EXPECT_TRUE(am->LoadingTaskIDs("config").empty()) << "the load never ended";
        return finished;
    }

    ConfigUtil* config = nullptr;
};

TEST_F(ConfigBundleTest, TheBundleAssetReplacesTheAppConfigurationThenTheCallbackRuns) {
    packWith(kConfMapLine, kBundleConfig);
    // Set by hand so that LoadConfig further down finds the configuration already loaded and
    // leaves the bundle's values alone.
    config->m_loaded = true;
    EXPECT_EQ(loadFromBundle(), 1);
    EXPECT_EQ(config->LoadStrValue("server"), "https://game.example/api");
    EXPECT_EQ(config->LoadStrValue("name"), "名字");
    EXPECT_EQ(config->LoadIntValue("limit"), 7);
    EXPECT_TRUE(config->LoadBoolValue("flag"));
    // The default -1 comes back for a missing key; a merge would have kept the old value 1.
    EXPECT_EQ(config->LoadIntValue("only-old", -1), -1) << "replaced whole, not merged";
    EXPECT_TRUE(config->m_loaded) << "the loaded flag is not touched";
    EXPECT_EQ(assetHolders("appConfig"), std::vector<std::string>{"config"});
    config->LoadConfig();
    EXPECT_EQ(config->LoadStrValue("server"), "https://game.example/api") << "a later LoadConfig reads nothing";

    // Each call replaces again; an empty callback is fine.
    config->m_dict = std::make_shared<const ConfigUtil::Dictionary>(ConfigUtil::ParsePlainConfig("{}"));
    // Without a callback there is nothing to count, so the wait looks for "server" in the
    // dictionary, which was emptied just before and can get the key only from this load.
    config->LoadFromBundle(nullptr);
    pump([&] { return config->m_dict->contains("server"); }, 10000);
    EXPECT_EQ(config->LoadStrValue("server"), "https://game.example/api");
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
}

// One way for the load to fail: the map line and text to pack, and the error expected in the log.
struct FailCase {
    const char* name;
    std::string mapLine, text, error;
};

// GoogleTest finds this by its name and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class ConfigBundleFailTest : public ConfigBundleTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ConfigBundleFailTest, KeepsTheValuesAndSkipsTheCallback) {
    const FailCase& c = GetParam();
    packWith(c.mapLine, c.text);
    // Messages from packing and booting are dropped, so the count at the end covers the load
    // alone.
    m_log->clear();
    EXPECT_EQ(loadFromBundle(), 0);
    EXPECT_EQ(config->LoadStrValue("server"), "https://old.example");
    EXPECT_EQ(config->LoadIntValue("only-old"), 1);
    EXPECT_EQ(m_log->count(LogLevel::Error, c.error), 1);
}

// The cases follow the load in order: map lookup, asset in the bundle, JSON syntax, then the type
// of the root. The last text is valid JSON, but an array has no keys to look up, so it gets the
// same error as broken JSON.
INSTANTIATE_TEST_SUITE_P(
    Failures, ConfigBundleFailTest,
    ::testing::Values(FailCase{"NoMapEntry", "", kBundleConfig, "Asset map record not found:appConfig"},
                      FailCase{"MissingFromItsBundle", "appConfig,.txt,0,sources/product/misc/text\n", kBundleConfig,
                               "ConfigUtil.LoadFromBundle: no text asset \"appConfig\""},
                      FailCase{"BadJson", kConfMapLine, R"({"server": )", "ConfigUtil.LoadFromBundle: bad appConfig"},
                      FailCase{"NotOneObject", kConfMapLine, R"(["server"])",
                               "ConfigUtil.LoadFromBundle: bad appConfig"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigBundleTest, ScriptsLoadFromTheBundleAndTheirCallbackErrorsAreCaught) {
    packWith(kConfMapLine, kBundleConfig);
    auto host = LuaHelper::Instance();
    host->Init();
    auto& lua = *host->Env();
    lua.run(R"(
        local c = Client.Library.ConfigUtil.instance
        c:LoadFromBundle(function() server = c:LoadStrValue('server') end)
    )",
            "test");
    ASSERT_TRUE(pump([&] { return lua.global<std::optional<std::string>>("server").has_value(); }, 10000));
    EXPECT_EQ(lua.global<std::string>("server"), "https://game.example/api");

    lua.run("Client.Library.ConfigUtil.instance:LoadFromBundle(function() error('callback fails') end)", "test");
    pump([&] { return m_log->count(LogLevel::Error, "callback fails") > 0; }, 10000);
    // One error for one failing callback, and its text carries the Lua traceback, so the script
    // line can be found from the log.
    EXPECT_EQ(m_log->count(LogLevel::Error, "ConfigUtil.LoadFromBundle callback"), 1);
    EXPECT_EQ(m_log->count(LogLevel::Error, "stack traceback:"), 1);
}

} // namespace
