// System settings and the screen adaptation they drive.
#include "PlatformTestUtil.h"

#include "engine/devices/SystemInfo.h"
#include "engine/core/SceneObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/ui/RectTransform.h"

using namespace Client::Library;
using platform_test::PlatformTest;
using Quality = ScreenAdapter::GameQuality;
using engine::Screen;

namespace {

// Fixture for the tests of SystemConfig and ScreenAdapter. Both keep state between calls, and the
// preferences are read when the instance is built, so a test that needs stored values writes them
// before its first config().
class SystemConfigTest : public PlatformTest {
protected:
    // Asks for the instance on each call, so a call after ResetSingletonForTests gets the new one,
    // while a pointer kept from earlier still refers to the old one.
    std::shared_ptr<SystemConfig> config() { return SystemConfig::Instance(); }
};

TEST_F(SystemConfigTest, FirstRunDefaults) {
    auto c = config();
    EXPECT_EQ(c->GameQuality(), Quality::High) << "no stored quality: High";
    EXPECT_FLOAT_EQ(c->UIScreenHeight(), 0.0f) << "no stored height: the full inset";
    // The fallback of -1 would show a missing key, so 200 means that building the instance wrote
    // LockFrame as well as setting the frame rate.
    EXPECT_EQ(engine::Prefs::getInt("LockFrame", -1), 200);
    EXPECT_EQ(engine::Application::targetFrameRate(), 200);
    EXPECT_EQ(c->GetCurScreenType(), SystemConfig::ScreenTopType::Android);
    EXPECT_FALSE(c->IsIOSPlatform());
    EXPECT_EQ(c->Priority(), 0);
    EXPECT_FALSE(c->EnableUpdate());
    EXPECT_FALSE(c->EnableRestart());
}

TEST_F(SystemConfigTest, StoredSettingsAreReadOnceAndLockFrameLeftAlone) {
    // Quality 1 is Low. The frame rate of 30 set below differs from the stored LockFrame of 60, so
    // applying the stored value would be noticed.
    engine::Prefs::setInt("VESKGAMEQUALITY", 1);
    engine::Prefs::setFloat("VESKGAMEUIHEIGHT", 0.25f);
    engine::Prefs::setInt("LockFrame", 60);
    engine::Application::setTargetFrameRate(30);
    auto c = config();
    EXPECT_EQ(c->GameQuality(), Quality::Low);
    EXPECT_TRUE(c->IsLowQuality());
    EXPECT_FLOAT_EQ(c->UIScreenHeight(), 0.25f);
    EXPECT_EQ(engine::Prefs::getInt("LockFrame"), 60);
    EXPECT_EQ(engine::Application::targetFrameRate(), 30) << "an existing LockFrame is not applied here";
}

TEST_F(SystemConfigTest, QualityChangesAreStoredAndTheScreenFollows) {
    // Quality limits the height, Low to 1600 and High to 1920, so the display has to be taller
    // than both for each step to change the resolution.
    Screen::setDisplayResolution(3200, 2000);
    auto c = config();
    struct Step {
        Quality from, to;
        int width, height;
    };
    // Low gives 3200 * 1600 / 2000 = 2560, adjusted to 2561; High gives 3200 * 1920 / 2000 = 3072,
    // adjusted to 3073. The second step grows from 1600 back to 1920, so the size cannot be
    // derived from the resolution already set.
    std::vector<Step> steps = {{Quality::High, Quality::Low, 2561, 1600}, {Quality::Low, Quality::High, 3073, 1920}};
    for (auto& s : steps) {
        c->SetGameQuality(s.from);
        c->ChangeQuality();
        EXPECT_EQ(c->GameQuality(), s.to);
        EXPECT_EQ(engine::Prefs::getInt("VESKGAMEQUALITY"), static_cast<int>(s.to));
        EXPECT_EQ(Screen::width(), s.width);
        EXPECT_EQ(Screen::height(), s.height);
        EXPECT_TRUE(Screen::fullScreen());
    }
    // From None (stored 0, read before any adaptation): Low.
    SystemConfig::ResetSingletonForTests();
    // The pointer c still holds the instance from before the reset, so the checks below go through
    // config() to reach the one that reads this 0.
    engine::Prefs::setInt("VESKGAMEQUALITY", 0);
    EXPECT_EQ(config()->GameQuality(), Quality::None);
    config()->ChangeQuality();
    EXPECT_EQ(config()->GameQuality(), Quality::Low);
    EXPECT_EQ(Screen::height(), 1600);
}

TEST_F(SystemConfigTest, TopInsetOfTallScreens) {
    auto c = config();
    struct Case {
        int w, h;
        float setting;
        int max, cur;
    };
    // The setting takes a share off the maximum: cur is max * (1 - setting) with the fraction
    // dropped. 100 at 0.25 gives 75, and 24 at 0.3 gives 16.8, so 16. The 1080x1920 screen and the
    // landscape one have no inset.
    std::vector<Case> cases = {
        {1080, 2340, 0.0f, 100, 100}, {1080, 2340, 0.25f, 100, 75}, {1080, 1920, 0.0f, 0, 0},
        {1000, 1800, 0.0f, 24, 24},   {1000, 1800, 0.5f, 24, 12},   {2340, 1080, 0.0f, 0, 0},
        {1080, 2340, 1.0f, 100, 0},   {1000, 1800, 0.3f, 24, 16},
    };
    for (auto& k : cases) {
        // The same instance sees each new resolution, so the inset has to follow the current
        // screen and not one remembered from an earlier case.
        Screen::setResolution(k.w, k.h);
        c->SetUIScreenHeight(k.setting);
        EXPECT_EQ(c->GetUITopMaxPixel(), k.max) << k.w << "x" << k.h;
        EXPECT_EQ(c->GetCurUITopPixel(), k.cur) << k.w << "x" << k.h << " at " << k.setting;
    }
}

TEST_F(SystemConfigTest, FullScreenUiMovesBelowTheTopInset) {
    using engine::ui::RectTransform;
    auto c = config();
    Screen::setResolution(1080, 2340);
    c->SetUIScreenHeight(0.25f);
    auto* panel = engine::SceneObject::create<RectTransform>("panel");
    auto* rect = panel->getComponent<RectTransform>();
    rect->setOffsetMax({12.0f, 0.0f});
    c->FitUIScreen(panel);
    EXPECT_EQ(rect->offsetMax(), glm::vec2(12.0f, -75.0f)) << "Android: the current inset; x kept";
    // The offset is replaced, not lowered further: y goes from -75 to -88, which no longer follows
    // the current inset of 75.
    c->SetCurScreenTypeForTests(SystemConfig::ScreenTopType::IPhoneUnsafe);
    c->FitUIScreen(panel);
    EXPECT_EQ(rect->offsetMax(), glm::vec2(12.0f, -88.0f));
    c->SetCurScreenTypeForTests(SystemConfig::ScreenTopType::IPhone);
    // A nonzero y tells an untouched offset from one that was cleared.
    rect->setOffsetMax({3.0f, 4.0f});
    c->FitUIScreen(panel);
    EXPECT_EQ(rect->offsetMax(), glm::vec2(3.0f, 4.0f)) << "other types: unchanged";
    EXPECT_THROW(c->FitUIScreen(engine::SceneObject::create("plain")), std::runtime_error) << "no rectangle transform";
    // Repeats the Android case through Lua on the same panel. y starts at 4 and ends at -75, not
    // -71, so the inset is assigned and not added.
    lua().setGlobal("panel", panel);
    c->SetCurScreenTypeForTests(SystemConfig::ScreenTopType::Android);
    resultText("Client.Library.SystemConfig.Instance:FitUIScreen(panel)");
    EXPECT_EQ(rect->offsetMax(), glm::vec2(3.0f, -75.0f));
}

TEST_F(SystemConfigTest, TopHeightSettingIsStoredAndBroadcastEveryTime) {
    auto c = config();
    auto receiver = EventReceiver::Create();
    int heard = 0;
    // 99 marks a handler that never ran or got a null list, so only a real but empty list yields
    // the 0 expected below.
    std::size_t argCount = 99;
    receiver->OnSubscribe(EventNames::CHANGE_UI_TOP_HEIGHT, [&](const ObjectArrayPtr& args) {
        ++heard;
        argCount = args ? args->size() : 99;
    });
    c->SetUIScreenHeight(0.5f);
    c->SetUIScreenHeight(0.5f);
    EXPECT_EQ(heard, 2) << "the same value still broadcasts";
    EXPECT_EQ(argCount, 0u) << "an empty argument list";
    EXPECT_FLOAT_EQ(engine::Prefs::getFloat("VESKGAMEUIHEIGHT"), 0.5f);
    receiver->Destroy();
}

TEST_F(SystemConfigTest, AstcSupportStopsAtTheFirstMissingFormat) {
    using engine::devices::SystemInfo;
    using F = engine::devices::TextureFormat;
    EXPECT_TRUE(SystemConfig::IsSupportASTC());
    EXPECT_EQ(SystemInfo::textureFormatQueries().size(), 8u);
    // Empties the query record, so the list checked below holds just the second call's queries:
    // three, ending at the unsupported format, instead of eight.
    SystemInfo::reset();
    SystemInfo::setTextureFormatSupported(F::ASTC_6x6, false);
    EXPECT_FALSE(SystemConfig::IsSupportASTC());
    EXPECT_EQ(SystemInfo::textureFormatQueries(), (std::vector<F>{F::ASTC_4x4, F::ASTC_5x5, F::ASTC_6x6}));
}

TEST_F(SystemConfigTest, ResolutionArithmetic) {
    struct Case {
        float w, h, design, rw, rh;
    };
    // The height is capped at the design value but not raised to it, the width scales by the same
    // ratio, and its lowest bit is then flipped: 2400 gives 2401, and 2401 gives 2400. For
    // 2732x2048 at 1920, the width 2561.25 is cut to 2561 and becomes 2560.
    std::vector<Case> cases = {
        {2400, 1080, 1920, 2401, 1080}, {2401, 1080, 1600, 2400, 1080}, {2560, 1600, 1920, 2561, 1600},
        {1080, 2400, 1600, 721, 1600},  {2732, 2048, 1920, 2560, 1920}, {3200, 2000, 1920, 3073, 1920},
    };
    for (auto& c : cases) {
        auto r = ScreenAdapter::CalculateResolution(c.w, c.h, c.design);
        EXPECT_EQ(r.x, c.rw) << c.w << "x" << c.h << " @" << c.design;
        EXPECT_EQ(r.y, c.rh) << c.w << "x" << c.h << " @" << c.design;
    }
    EXPECT_EQ(ScreenAdapter::GetHeight(Quality::Low), 1600);
    EXPECT_EQ(ScreenAdapter::GetHeight(Quality::High), 1920);
    // None shares High's limit here, but an adaptation that finds None first turns it into Low and
    // so works with 1600.
    EXPECT_EQ(ScreenAdapter::GetHeight(Quality::None), 1920);
}

TEST_F(SystemConfigTest, FirstAdaptationStoresLowForAnUnsetQuality) {
    engine::Prefs::setInt("VESKGAMEQUALITY", 0);
    Screen::setDisplayResolution(1080, 2400);
    EXPECT_EQ(ScreenAdapter::GetMachineGameQuality(), Quality::Low) << "a quality still None becomes Low";
    EXPECT_EQ(engine::Prefs::getInt("VESKGAMEQUALITY"), 1);
    EXPECT_EQ(ScreenAdapter::GetMachineGameQuality(), Quality::Low);
    // ScreenAdapter keeps its computed size and SystemConfig its quality, so both are reset before
    // the unset quality is tried again.
    ScreenAdapter::ResetForTests();
    SystemConfig::ResetSingletonForTests();
    engine::Prefs::setInt("VESKGAMEQUALITY", 0);
    int before = Screen::resolutionChanges();
    ScreenAdapter::SetDesignContentScale(false);
    EXPECT_EQ(Screen::resolutionChanges() - before, 2) << "the nested forced call, then the outer one";
    EXPECT_EQ(Screen::width(), 721);
    EXPECT_EQ(Screen::height(), 1600);
    // Unforced again: nothing computed, the same resolution applied again.
    Screen::setDisplayResolution(500, 500);
    // A new calculation from 500x500 could not give 721. Setting the display resolution is not
    // counted as a change, so this call alone takes the difference from 2 to 3.
    ScreenAdapter::SetDesignContentScale(false);
    EXPECT_EQ(ScreenAdapter::GetScaleWidth(), 721);
    EXPECT_EQ(Screen::width(), 721);
    EXPECT_EQ(Screen::resolutionChanges() - before, 3);
}

TEST_F(SystemConfigTest, OfferedToLua) {
    Screen::setDisplayResolution(2560, 1600);
    // Enum values reach Lua as plain numbers: High is 3, Low is 1, IPhoneUnsafe is 3 and the
    // current Android type is 0. The final 0 is the top inset of a landscape screen.
    EXPECT_EQ(resultText(R"(
        local C = Client.Library.SystemConfig.Instance
        local A = Client.Library.ScreenAdapter
        local q1 = C.GameQuality
        C:ChangeQuality()
        C.UIScreenHeight = 0.75
        return table.concat({q1, C.GameQuality, tostring(C:IsLowQuality()), C.UIScreenHeight,
            A.GameQuality.High, A.GetMachineGameQuality(), A.GetScaleWidth(), A.GetHeight(A.GameQuality.Low),
            Client.Library.SystemConfig.ScreenTopType.IPhoneUnsafe, C:GetCurScreenType(),
            tostring(Client.Library.SystemConfig.IsSupportASTC()), C:GetUITopMaxPixel()}, ",")
    )"),
              "3,1,true,0.75,3,1,2561,1600,3,0,true,0");
}

} // namespace
