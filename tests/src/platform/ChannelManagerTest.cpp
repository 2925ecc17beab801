// The channel file: downloaded before packaged, parsed whole then applied
// whole; good, bad and absent files.
#include "PlatformTestUtil.h"

#include "update/FileTools.h"

using namespace Client::Library;
using engine::LogLevel;
using platform_test::PlatformTest;
using platform_test::ScriptedBackend;

namespace {

class ChannelManagerTest : public PlatformTest {
protected:
    ChannelManagerTest() {
        PlatformLinks::SetObfuscateOption = [this](const ChannelStorageOption& o) { options.push_back(o); };
    }
    std::string downloaded() { return VESKUtility::FileTools::GetDocumentPath() + "/channel.bytes"; }
    void init() { ChannelManager::Instance()->Init(); }
    std::vector<ChannelStorageOption> options;
};

TEST_F(ChannelManagerTest, PackagedFileSetsZoneAndStorageOption) {
    builtin("channel", R"({"m_zoneTag":"asia","m_channel":"google","m_encodeAssets":"1","m_encodeSuffix":".x",
                          "m_extra":"ignored"})");
    init();
    auto cfg = ChannelManager::Instance()->ChannelConfig();
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->m_zoneTag, "asia");
    EXPECT_EQ(cfg->m_channel, "google");
    EXPECT_EQ(cfg->m_obfuscateAssets, std::nullopt);
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "asia");
    ASSERT_EQ(options.size(), 1u);
    EXPECT_TRUE(options[0].encode);
    EXPECT_FALSE(options[0].obfuscate);
    EXPECT_EQ(options[0].encodeSuffix, ".x");
    EXPECT_TRUE(options[0].encodeWithAbsolutePath);
    EXPECT_EQ(options[0].obfuscateKey, std::nullopt);
}

TEST_F(ChannelManagerTest, DownloadedFileWinsOverThePackagedOne) {
    builtin("channel", R"({"m_zoneTag":"packaged"})");
    writeText(downloaded(), R"({"m_zoneTag":"downloaded","m_obfuscateAssets":"1","m_encodeAssets":"1"})");
    init();
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "downloaded");
    ASSERT_EQ(options.size(), 1u);
    EXPECT_TRUE(options[0].obfuscate);
    EXPECT_TRUE(options[0].encode) << "both on: the bundle layer lets the scrambled mode win";
    EXPECT_EQ(m_resourceLoads["channel"], 0);
}

TEST_F(ChannelManagerTest, OnlyTheExactTextOneSwitchesAModeOn) {
    for (const char* v : {"0", "01", "true", " 1", "1 ", "", "yes"}) {
        options.clear();
        writeText(downloaded(), std::string(R"({"m_zoneTag":"z","m_encodeAssets":")") + v +
                                    R"(","m_obfuscateAssets":")" + v + R"("})");
        init();
        ASSERT_EQ(options.size(), 1u) << v;
        EXPECT_FALSE(options[0].encode) << v;
        EXPECT_FALSE(options[0].obfuscate) << v;
    }
}

TEST_F(ChannelManagerTest, NoZoneTagLetsTheDeviceDataAskTheSdk) {
    ScriptedBackend sdk;
    sdk.answer = [](const std::string& m, const std::vector<std::string>&) -> std::optional<std::string> {
        return m == "zoneTag" ? std::optional<std::string>("sdk-zone") : std::nullopt;
    };
    NativeDataWrapper::SetZoneTag("old");
    builtin("channel", R"({"m_channel":"c"})");
    init();
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "sdk-zone");
    EXPECT_EQ(sdk.count("zoneTag"), 1);
}

TEST_F(ChannelManagerTest, ABadFileChangesNothingButTheRecord) {
    writeText(downloaded(), R"({"m_zoneTag":"first","m_encodeAssets":"1","m_encodeSuffix":"s"})");
    init();
    ASSERT_TRUE(ChannelManager::Instance()->ChannelConfig());
    ASSERT_EQ(options.size(), 1u);
    std::vector<std::string> bad = {
        R"({"m_zoneTag":"second","m_encodeAssets":1})", // a member that is not a string, after the zone tag
        R"({"m_zoneTag":"second",)",                     // cut short
        R"(["m_zoneTag","second"])",                     // not an object
        "\xef\xbb\xbfnot json",
    };
    for (auto& text : bad) {
        m_log->clear();
        writeText(downloaded(), text);
        init();
        EXPECT_EQ(ChannelManager::Instance()->ChannelConfig(), nullptr) << text;
        EXPECT_EQ(m_log->count(LogLevel::Error, "ReadChannelConfig error:"), 1) << text;
        EXPECT_EQ(NativeDataWrapper::ZoneTag(), "first") << "zone tag untouched: " << text;
        EXPECT_EQ(options.size(), 1u) << "storage option untouched: " << text;
    }
}

TEST_F(ChannelManagerTest, NoFileOrAnEmptyOneChangesNothing) {
    NativeDataWrapper::SetZoneTag("kept");
    init();
    writeText(downloaded(), "");
    init();
    EXPECT_EQ(ChannelManager::Instance()->ChannelConfig(), nullptr);
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "kept");
    EXPECT_TRUE(options.empty());
    EXPECT_EQ(m_log->count(LogLevel::Error), 0) << "silent";
    // An empty downloaded file does not fall back to the packaged one.
    builtin("channel", R"({"m_zoneTag":"packaged"})");
    init();
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "kept");
}

TEST_F(ChannelManagerTest, OfferedToLua) {
    builtin("channel", R"({"m_zoneTag":"lua-zone","m_channel":"store"})");
    EXPECT_EQ(run(R"(
        local M = Client.Library.ChannelManager.Instance
        M:Init()
        local c = M.ChannelConfig
        return c.m_zoneTag .. "/" .. c.m_channel .. "/" .. tostring(c.m_encodeAssets) .. "/" ..
            Client.Library.ChannelManager.__CHANNEL_CFG
    )"),
              "lua-zone/store/nil/channel.bytes");
}

} // namespace
