// The channel file: downloaded before packaged, parsed whole then applied
// whole; good, bad and absent files.
#include "PlatformTestUtil.h"

#include "platform/FileTools.h"
#include "resources/AssetBundleManager.h"

using namespace Client::Library;
using engine::LogLevel;
using platform_test::PlatformTest;
using platform_test::ScriptedBackend;
using vesk::testing::writeText;

namespace {

// Fixture for reading the channel file from its two places: builtin supplies the packaged text,
// and writing to downloaded() supplies the one in the document folder. Init can be called again
// after either changes, and several tests rely on that.
class ChannelManagerTest : public PlatformTest {
protected:
    std::string downloaded() { return VESKUtility::FileTools::GetDocumentPath() + "/channel.bytes"; }
    void init() { ChannelManager::Instance()->Init(); }
    // Returns the shared option itself, so tests can compare pointers to see whether it was
    // replaced.
    ObfuscateOptionPtr option() { return NativeDataWrapper::ObfuscateOption(); }
};

TEST_F(ChannelManagerTest, PackagedFileSetsZoneAndStorageOption) {
    builtin("channel", R"({"m_zoneTag":"asia","m_channel":"google","m_encodeAssets":"1","m_encodeSuffix":".x",
                          "m_extra":"ignored"})");
    init();
    auto cfg = ChannelManager::Instance()->ChannelConfig();
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->m_zoneTag, "asia");
    EXPECT_EQ(cfg->m_channel, "google");
    // A member absent from the file stays nullopt, which is different from an empty string. The
    // unknown m_extra is skipped without failing the file.
    EXPECT_EQ(cfg->m_obfuscateAssets, std::nullopt);
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "asia");
    ASSERT_TRUE(option());
    // Both places must hold the same object, not equal copies, or asset names and storage could
    // follow different settings.
    EXPECT_EQ(option(), AssetBundleManager::GetObfuscateOption()) << "the bundle manager's option";
    EXPECT_EQ(option()->ObfuscateType(), ObfuscateType::Encode);
    EXPECT_EQ(option()->EncodeSuffix(), ".x");
    EXPECT_TRUE(option()->EncodeWithAbsolutePath());
    EXPECT_EQ(option()->ObfuscateKey(), "");
    // The stored names follow the option from now on.
    EXPECT_NE(ObfuscatedAssetBundleFile::ObfuscateString("sources/product/ui/a.asset", option()),
              "sources/product/ui/a.asset");
}

TEST_F(ChannelManagerTest, DownloadedFileWinsOverThePackagedOne) {
    builtin("channel", R"({"m_zoneTag":"packaged"})");
    writeText(downloaded(), R"({"m_zoneTag":"downloaded","m_obfuscateAssets":"1","m_encodeAssets":"1"})");
    init();
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "downloaded");
    ASSERT_TRUE(option());
    EXPECT_EQ(option()->ObfuscateType(), ObfuscateType::Obfuscate) << "both on: the scrambled mode wins";
}

TEST_F(ChannelManagerTest, OnlyTheExactTextOneSwitchesAModeOn) {
    for (const char* v : {"0", "01", "true", " 1", "1 ", "", "yes"}) {
        // Cleared in each round, so that the option found after Init must come from this round's
        // file.
        NativeDataWrapper::SetObfuscateOption(nullptr);
        writeText(downloaded(), std::string(R"({"m_zoneTag":"z","m_encodeAssets":")") + v +
                                    R"(","m_obfuscateAssets":")" + v + R"("})");
        init();
        ASSERT_TRUE(option()) << v;
        // A file that switches no mode on still produces an option object of type None. A null
        // option means that no file has been applied.
        EXPECT_EQ(option()->ObfuscateType(), ObfuscateType::None) << "a plain option, not none: " << v;
    }
}

TEST_F(ChannelManagerTest, NoZoneTagLetsTheDeviceDataAskTheSdk) {
    ScriptedBackend sdk;
    sdk.answer = [](const std::string& m, const std::vector<std::string>&) -> std::optional<std::string> {
        return m == "zoneTag" ? std::optional<std::string>("sdk-zone") : std::nullopt;
    };
    // The old tag shows that a file without m_zoneTag clears it. Reading the tag then asks the
    // SDK, and the count of 1 shows that one question was enough.
    NativeDataWrapper::SetZoneTag("old");
    builtin("channel", R"({"m_channel":"c"})");
    init();
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "sdk-zone");
    EXPECT_EQ(sdk.count("zoneTag"), 1);
}

TEST_F(ChannelManagerTest, ABadFileChangesNothingButTheRecord) {
    // A good file comes first, so there is a zone tag and an option that a partly applied bad file
    // could spoil.
    writeText(downloaded(), R"({"m_zoneTag":"first","m_encodeAssets":"1","m_encodeSuffix":"s"})");
    init();
    ASSERT_TRUE(ChannelManager::Instance()->ChannelConfig());
    auto first = option();
    ASSERT_TRUE(first);
    // Several entries name the zone "second" before the point where they fail. Applying members
    // while reading would let that value through, so the whole text must be checked before
    // anything is set.
    std::vector<std::string> bad = {
        R"({"m_zoneTag":"second","m_encodeAssets":1})", // a member that is not a string, after the zone tag
        R"({"m_zoneTag":"second",)",                    // cut short
        R"(["m_zoneTag","second"])",                    // not an object
        "\xef\xbb\xbfnot json",
        std::string(R"({"m_zoneTag":"second"})") + '\0' + "junk", // the reader would stop at the NUL
    };
    for (auto& text : bad) {
        // The log is emptied in each round, so the count of 1 below belongs to this file alone.
        m_log->clear();
        writeText(downloaded(), text);
        init();
        // The record from the last good file is dropped, while the settings made from it stay in
        // force. Code that needs the settings should not take a null record to mean that there are
        // none.
        EXPECT_EQ(ChannelManager::Instance()->ChannelConfig(), nullptr) << text;
        EXPECT_EQ(m_log->count(LogLevel::Error, "ReadChannelConfig error:"), 1) << text;
        EXPECT_EQ(NativeDataWrapper::ZoneTag(), "first") << "zone tag untouched: " << text;
        EXPECT_EQ(option(), first) << "storage option untouched: " << text;
        EXPECT_EQ(first->ObfuscateType(), ObfuscateType::Encode);
    }
}

TEST_F(ChannelManagerTest, NoFileOrAnEmptyOneChangesNothing) {
    NativeDataWrapper::SetZoneTag("kept");
    init();
    writeText(downloaded(), "");
    // The first Init finds no file and this one finds an empty file. Both leave the record null
    // and log nothing, whereas a file with faulty content logs an error.
    init();
    EXPECT_EQ(ChannelManager::Instance()->ChannelConfig(), nullptr);
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "kept");
    EXPECT_EQ(option(), nullptr);
    EXPECT_EQ(m_log->count(LogLevel::Error), 0) << "silent";
    // An empty downloaded file does not fall back to the packaged one.
    builtin("channel", R"({"m_zoneTag":"packaged"})");
    // The empty downloaded file is still in place. Its presence decides the choice, not its
    // content, so the packaged zone is not used.
    init();
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "kept");
}

TEST_F(ChannelManagerTest, OfferedToLua) {
    builtin("channel", R"({"m_zoneTag":"lua-zone","m_channel":"store"})");
    // The absent m_encodeAssets arrives in Lua as nil, and the constant holds the bare file name
    // without the folder.
    EXPECT_EQ(resultText(R"(
        local M = Client.Library.ChannelManager.Instance
        M:Init()
        local c = M.ChannelConfig
        return c.m_zoneTag .. "/" .. c.m_channel .. "/" .. tostring(c.m_encodeAssets) .. "/" ..
            Client.Library.ChannelManager.__CHANNEL_CFG
    )"),
              "lua-zone/store/nil/channel.bytes");
    // The record's class by name: a script makes one and reads the manager's as one.
    check(R"(
        local Record = Client.Library.ChannelManager.CChannelConfig
        assert(Record ~= nil, 'ChannelManager.CChannelConfig')
        local r = Record()
        assert(r.m_zoneTag == nil)
        r.m_zoneTag = 'made in Lua'
        assert(r.m_zoneTag == 'made in Lua')
        assert(getmetatable(r) == getmetatable(Client.Library.ChannelManager.Instance.ChannelConfig))
    )");
}

} // namespace
