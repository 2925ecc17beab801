// Device, install and channel data: SDK properties kept or asked each time,
// the persistent identifier in a real preference file, free disk space,
// device facts and what the update manager and the Lua bridge install for it.
#include "PlatformTestUtil.h"

#include "engine/devices/SystemInfo.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/Time.h"

#include <regex>

using namespace Client::Library;
using engine::devices::SystemInfo;
using platform_test::PlatformTest;
using platform_test::ScriptedBackend;

namespace {

class NativeDataWrapperTest : public PlatformTest {};

bool isMd5Hex(const std::string& s) { return std::regex_match(s, std::regex("[0-9a-f]{32}")); }

TEST_F(NativeDataWrapperTest, KeptPropertiesAskTheSdkUntilItAnswers) {
    ScriptedBackend sdk;
    std::string zone;
    sdk.answer = [&](const std::string& m, const std::vector<std::string>& args) -> std::optional<std::string> {
        EXPECT_TRUE(args.empty());
        if (m == "zoneTag") return zone;
        return "v-" + m;
    };
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "");
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "");
    EXPECT_EQ(sdk.count("zoneTag"), 2) << "an empty answer asks again";
    zone = "asia";
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "asia");
    zone = "europe";
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "asia") << "the first answer is kept";
    EXPECT_EQ(sdk.count("zoneTag"), 3);
    NativeDataWrapper::SetZoneTag("from-channel");
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "from-channel");
    NativeDataWrapper::SetZoneTag("");
    EXPECT_EQ(NativeDataWrapper::ZoneTag(), "europe") << "set to empty: the next read asks";

    struct Kept {
        std::string (*get)();
        const char* key;
    };
    std::vector<Kept> kept = {{&NativeDataWrapper::GoogleADs, "googleInit"},
                              {&NativeDataWrapper::SubChannel, "subChannel"},
                              {&NativeDataWrapper::Channel, "channel"},
                              {&NativeDataWrapper::PlatChannelId, "platChanelId"},
                              {&NativeDataWrapper::PlathInstallId, "platInstallId"},
                              {&NativeDataWrapper::SDKDeviceId, "sdkDeviceId"},
                              {&NativeDataWrapper::IMEI, "IMEI"},
                              {&NativeDataWrapper::AndroidId, "androidId"}};
    for (auto& k : kept) {
        EXPECT_EQ(k.get(), std::string("v-") + k.key);
        EXPECT_EQ(k.get(), std::string("v-") + k.key);
        EXPECT_EQ(sdk.count(k.key), 1) << k.key;
    }
    // Asked on every read.
    for (auto get : {&NativeDataWrapper::LoginUrl, &NativeDataWrapper::PayExtra, &NativeDataWrapper::ExtraSdkParams}) {
        get();
        get();
    }
    EXPECT_EQ(sdk.count("loginUrl"), 2);
    EXPECT_EQ(sdk.count("payExtra"), 2);
    EXPECT_EQ(sdk.count("extraSdkParams"), 2);
    EXPECT_EQ(NativeDataWrapper::LoginUrl(), "v-loginUrl");
}

TEST_F(NativeDataWrapperTest, GuidIsMadeOnceAndStoredInThePreferenceFile) {
    std::string guid = NativeDataWrapper::GUID();
    EXPECT_TRUE(isMd5Hex(guid)) << guid;
    std::string file = engine::Prefs::filePath();
    ASSERT_TRUE(std::filesystem::exists(file)) << "saved at once";
    EXPECT_NE(engine::readFile(file)->find(guid), std::string::npos);
    // A new run reads it back from the file.
    engine::Prefs::reset();
    EXPECT_EQ(NativeDataWrapper::GUID(), guid);
    EXPECT_EQ(NativeDataWrapper::UDID(), guid) << "no device identifier: the GUID";
    SystemInfo::setDeviceUniqueIdentifier("device-123");
    EXPECT_EQ(NativeDataWrapper::UDID(), "device-123");
    // An empty stored value makes a new one.
    engine::Prefs::setString("Guid", "");
    std::string again = NativeDataWrapper::GUID();
    EXPECT_TRUE(isMd5Hex(again));
    EXPECT_NE(again, guid) << "fresh seconds, running time and random part";
}

TEST_F(NativeDataWrapperTest, UniqueIdTextKeepsLongRunningTimes) {
    // 3000 s of running time is 3e9 microseconds: beyond 32 bits.
    double unix = 8 * 3600.0 + 0x10;
    EXPECT_EQ(detail::UniqueIdText("ChineseSimplified", unix, 3000.0f, 255),
              "ChineseSimplified-android-10-B2D05E00-FF");
    EXPECT_EQ(detail::UniqueIdText("English", unix + 2.5, 0.5f, 0), "English-android-12-7A120-0")
        << "2.5 rounds to even";
    EXPECT_EQ(detail::UniqueIdText("English", 8 * 3600.0 + 4294967296.0 * 2, 40000.0f, 999999999),
              "English-android-200000000-9502F9000-3B9AC9FF")
        << "seconds past 2038 and 11 hours of running time";
    // Made after 3000 s of running time, the identifier is still an MD5 text.
    engine::Time::setUnixTimeSource([] { return 1700000000.25; });
    engine::Time::state().realtimeSinceStartup = 3000.0;
    EXPECT_TRUE(isMd5Hex(NativeDataWrapper::GUID()));
}

TEST_F(NativeDataWrapperTest, FreeDiskSpaceIsTheSdkNumberOr8192WithoutAnAnswer) {
    ScriptedBackend sdk;
    std::optional<std::string> answer;
    sdk.answer = [&](const std::string&, const std::vector<std::string>&) { return answer; };
    struct Case {
        std::optional<std::string> text;
        int space;
    };
    const std::vector<Case> numbers = {
        {std::string("4096"), 4096},
        {std::string(" 77 "), 77},
        {std::string("+5"), 5},
        {std::string("-1"), -1},
        {std::string("2147483647"), 2147483647},
        {std::string(""), 8192},
        {std::nullopt, 8192},
    };
    for (const auto& c : numbers) {
        answer = c.text;
        EXPECT_EQ(NativeDataWrapper::InfoGetFreeDiskSpace(), c.space) << c.text.value_or("<nothing>");
    }
    // Text that is no decimal 32-bit integer is an error to the caller.
    for (const char* bad : {"abc", "12x", "1.5", " ", "2147483648", "99999999999", "0x10"}) {
        answer = std::string(bad);
        EXPECT_THROW(NativeDataWrapper::InfoGetFreeDiskSpace(), std::runtime_error) << bad;
    }
    EXPECT_EQ(sdk.count("InfoGetFreeDiskSpace"), 14);
    engine::native::NativeHost::setBackend(nullptr);
    EXPECT_EQ(NativeDataWrapper::InfoGetFreeDiskSpace(), 8192) << "no native layer";
}

TEST_F(NativeDataWrapperTest, FreeDiskSpaceReachesLuaAsAnInteger) {
    EXPECT_EQ(resultText(R"(
        local n = Client.Library.NativeDataWrapper.InfoGetFreeDiskSpace()
        return math.type(n) .. ' ' .. n
    )"),
              "integer 8192")
        << "no native layer";
    ScriptedBackend sdk;
    sdk.answer = [](const std::string&, const std::vector<std::string>&) { return std::optional<std::string>("lots"); };
    checkError("Client.Library.NativeDataWrapper.InfoGetFreeDiskSpace()", "InfoGetFreeDiskSpace");
}

TEST_F(NativeDataWrapperTest, LuaClearsACachedPropertyWithNil) {
    ScriptedBackend sdk;
    int asked = 0;
    sdk.answer = [&](const std::string& key, const std::vector<std::string>&) -> std::optional<std::string> {
        ++asked;
        return "sdk-" + key;
    };
    check(R"(
        local W = Client.Library.NativeDataWrapper
        W.ZoneTag = 'from the channel file'
        assert(W.ZoneTag == 'from the channel file')
        W.ZoneTag = nil
        assert(W.ZoneTag == 'sdk-zoneTag', W.ZoneTag)
        for _, name in ipairs({'GoogleADs', 'SubChannel', 'Channel', 'PlatChannelId', 'PlathInstallId', 'SDKDeviceId',
                               'IMEI', 'AndroidId'}) do
            W[name] = 'kept'
            W[name] = nil
            assert(W[name]:find('^sdk%-'), name .. ' ' .. W[name])
        end
    )");
    EXPECT_EQ(asked, 9);
}

TEST_F(NativeDataWrapperTest, DeviceFactsAndFixedAnswers) {
    SystemInfo::setDeviceName("Pixel of Test");
    SystemInfo::setDeviceModel("Google Pixel 7");
    SystemInfo::setOperatingSystem("Android OS 14 / API-34");
    SystemInfo::setDeviceType(engine::devices::DeviceType::Handheld);
    EXPECT_EQ(NativeDataWrapper::DeviceName(), "Pixel of Test");
    EXPECT_EQ(NativeDataWrapper::Device(), "Google Pixel 7");
    EXPECT_EQ(NativeDataWrapper::OS(), "Android OS 14 / API-34");
    EXPECT_EQ(NativeDataWrapper::DeviceType(), "Handheld");
    EXPECT_EQ(NativeDataWrapper::Platform(), "android");
    EXPECT_EQ(NativeDataWrapper::IDFA(), "");
    using engine::devices::NetworkReachability;
    SystemInfo::setInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_TRUE(NativeDataWrapper::IsWiFi());
    SystemInfo::setInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_FALSE(NativeDataWrapper::IsWiFi());
    SystemInfo::setInternetReachability(NetworkReachability::NotReachable);
    EXPECT_FALSE(NativeDataWrapper::IsWiFi());
    EXPECT_FALSE(NativeDataWrapper::IsEnableUpdate());
    NativeDataWrapper::SetIsEnableUpdate(true);
    EXPECT_TRUE(NativeDataWrapper::IsEnableUpdate());
}

TEST_F(NativeDataWrapperTest, UpdateFiguresComeFromTheUpdateManager) {
    EXPECT_EQ(NativeDataWrapper::ResVersion(), "");
    EXPECT_FALSE(NativeDataWrapper::HasBackUpdate());
    EXPECT_EQ(NativeDataWrapper::BackUpdateTotalSize(), 0);
    vesk::testing::FakeUpdateStatus update;
    update.resVersion = "1.0.42";
    update.appVersion = "1.0.0";
    update.hasBackUpdate = true;
    update.backUpdateTotalSize = std::int64_t(5) << 32;
    update.curBackUpdateSize = std::int64_t(1) << 32;
    update.curBackDownloadValue = 0.2f;
    update.isBackDownloading = true;
    EXPECT_EQ(NativeDataWrapper::ResVersion(), "1.0.42");
    EXPECT_EQ(NativeDataWrapper::AppInstallVersion(), "1.0.0");
    EXPECT_TRUE(NativeDataWrapper::HasBackUpdate());
    EXPECT_EQ(NativeDataWrapper::BackUpdateTotalSize(), std::int64_t(5) << 32);
    EXPECT_EQ(NativeDataWrapper::CurBackUpdateSize(), std::int64_t(1) << 32);
    EXPECT_FLOAT_EQ(NativeDataWrapper::CurBackDownloadValue(), 0.2f);
    EXPECT_TRUE(NativeDataWrapper::IsBackDownloading());
}

TEST_F(NativeDataWrapperTest, AppDataVersionAsksLua) {
    EXPECT_EQ(NativeDataWrapper::AppDataVersion(), "") << "no bridge yet: the empty text";
    lua().run("Bridge = { GetAppDataVersion = function(arg) assert(arg == nil) return 20240101, 'more' end }");
    linkBridge();
    EXPECT_EQ(NativeDataWrapper::AppDataVersion(), "20240101");
    lua().run("Bridge.GetAppDataVersion = function() return nil end");
    EXPECT_THROW(NativeDataWrapper::AppDataVersion(), std::runtime_error);
}

TEST_F(NativeDataWrapperTest, OfferedToLua) {
    ScriptedBackend sdk;
    sdk.answer = [](const std::string& m, const std::vector<std::string>&) -> std::optional<std::string> {
        if (m == "InfoGetFreeDiskSpace") return std::string("2048");
        return "sdk-" + m;
    };
    EXPECT_EQ(resultText(R"(
        local W = Client.Library.NativeDataWrapper
        local before = W.ZoneTag
        W.ZoneTag = "set-by-lua"
        W.IsEnableUpdate = true
        return table.concat({before, W.ZoneTag, W.Channel, W.Platform, W.IDFA, tostring(W.IsEnableUpdate),
            W.InfoGetFreeDiskSpace(), #W.GUID, W.DeviceType, tostring(W.IsWiFi)}, "|")
    )"),
              "sdk-zoneTag|set-by-lua|sdk-channel|android||true|2048|32|Handheld|true");
    EXPECT_TRUE(NativeDataWrapper::IsEnableUpdate());
}

} // namespace
