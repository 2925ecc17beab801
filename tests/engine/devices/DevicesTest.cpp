// Device facts, device services and the device options of the command line.
#include "support/engine/EngineFixture.h"

#include "engine/core/SceneObject.h"
#include "engine/devices/DeviceOptions.h"
#include "engine/devices/Devices.h"
#include "engine/devices/SystemInfo.h"
#include "engine/devices/WebView.h"

using namespace engine::devices;
using engine::LogLevel;
using engine::Screen;

namespace {

class DevicesTest : public vesk::testing::EngineTest {
protected:
    DevicesTest() { resetDevices(); }
    ~DevicesTest() override { resetDevices(); }
};

TEST_F(DevicesTest, FactsHavePlainDefaultsAndSetters) {
    EXPECT_EQ(SystemInfo::deviceType(), DeviceType::Handheld);
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "") << "a device may give no identifier";
    EXPECT_EQ(SystemInfo::systemLanguage(), "English");
    EXPECT_EQ(SystemInfo::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_TRUE(SystemInfo::supportsTextureFormat(TextureFormat::ASTC_4x4));
    SystemInfo::setTextureFormatSupported(TextureFormat::ASTC_4x4, false);
    EXPECT_FALSE(SystemInfo::supportsTextureFormat(TextureFormat::ASTC_4x4));
    SystemInfo::setTextureFormatSupported(TextureFormat::ASTC_4x4, true);
    EXPECT_TRUE(SystemInfo::supportsTextureFormat(TextureFormat::ASTC_4x4));
    EXPECT_EQ(SystemInfo::textureFormatQueries().size(), 3u) << "queries are recorded";
    for (auto [t, name] : {std::pair{DeviceType::Unknown, "Unknown"},
                           {DeviceType::Handheld, "Handheld"},
                           {DeviceType::Console, "Console"},
                           {DeviceType::Desktop, "Desktop"}})
        EXPECT_EQ(SystemInfo::deviceTypeName(t), name);
}

TEST_F(DevicesTest, OptionsSetTheDevice) {
    struct Good {
        const char* option;
        const char* value;
    };
    for (auto g : {Good{"--device-name", "Tab"},
                   {"--device-model", "M1"},
                   {"--device-type", "desktop"},
                   {"--device-os", "Android 9"},
                   {"--device-id", "abc"},
                   {"--device-language", "ChineseSimplified"},
                   {"--network", "carrier"},
                   {"--screen", "1170x2532"},
                   {"--orientation", "landscape"},
                   {"--no-texture-format", "ASTC_8x8"}}) {
        std::string error;
        EXPECT_TRUE(DeviceOptions::isOption(g.option)) << g.option;
        EXPECT_TRUE(DeviceOptions::apply(g.option, g.value, &error)) << g.option << ": " << error;
    }
    EXPECT_EQ(SystemInfo::deviceName(), "Tab");
    EXPECT_EQ(SystemInfo::deviceModel(), "M1");
    EXPECT_EQ(SystemInfo::deviceType(), DeviceType::Desktop);
    EXPECT_EQ(SystemInfo::operatingSystem(), "Android 9");
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "abc");
    EXPECT_EQ(SystemInfo::systemLanguage(), "ChineseSimplified");
    EXPECT_EQ(SystemInfo::internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Screen::displayWidth(), 1170);
    EXPECT_EQ(Screen::height(), 2532) << "the screen starts at the display's resolution";
    EXPECT_EQ(Screen::orientation(), engine::ScreenOrientation::LandscapeLeft);
    EXPECT_FALSE(SystemInfo::supportsTextureFormat(TextureFormat::ASTC_8x8));

    struct Bad {
        const char* option;
        const char* value;
    };
    for (auto b : {Bad{"--device-type", "phone"},
                   {"--network", "wifi"},
                   {"--screen", "1170"},
                   {"--screen", "0x5"},
                   {"--screen", "12x-4"},
                   {"--orientation", "up"},
                   {"--no-texture-format", "DXT1"},
                   {"--device-language", ""},
                   {"--bogus", "x"}}) {
        std::string error;
        EXPECT_FALSE(DeviceOptions::apply(b.option, b.value, &error)) << b.option << " " << b.value;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(DeviceOptions::isOption("--frames"));
    EXPECT_NE(std::string(DeviceOptions::usage()).find("--network"), std::string::npos);
}

TEST_F(DevicesTest, ServicesRecordWhatWasAsked) {
    Clipboard::setText("one");
    Clipboard::setText("two");
    EXPECT_EQ(Clipboard::text(), "two");
    EXPECT_EQ(Clipboard::history(), (std::vector<std::string>{"one", "two"}));
    Vibration::vibrate();
    EXPECT_EQ(Vibration::count(), 1);
    EXPECT_FALSE(CrashReporter::started());
    CrashReporter::start("app-1");
    CrashReporter::start("app-2");
    EXPECT_TRUE(CrashReporter::started());
    EXPECT_EQ(CrashReporter::appId(), "app-1") << "a second start changes nothing";
    EXPECT_EQ(CrashReporter::startCalls(), 2);
}

TEST_F(DevicesTest, WebViewLoadsPagesOnceInitialised) {
    auto* view = engine::SceneObject::create("web")->addComponent<WebView>();
    view->loadURL("https://early.test");
    EXPECT_TRUE(view->loadedUrls().empty());
    EXPECT_EQ(m_log->count(LogLevel::Error, "loadURL before init"), 1);
    view->init();
    view->setMargins(1, 2, 3, 4);
    view->setVisibility(true);
    view->loadURL("https://page.test");
    EXPECT_EQ(view->loadedUrls(), (std::vector<std::string>{"https://page.test"}));
    EXPECT_EQ(WebView::allLoadedUrls(), view->loadedUrls());
    EXPECT_EQ(view->margins().bottom, 4);
    EXPECT_TRUE(view->visible());
}

} // namespace
