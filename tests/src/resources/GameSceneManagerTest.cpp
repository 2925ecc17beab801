// The skybox manager over real bundles: sky materials loaded by name under
// a group of their own, the previous sky's group released after the swap
// (never the group just loaded), the replaced material copy destroyed, the
// exposure and rotation set and animated on the manual clock (the rotation's
// one-step wrap included), and the manager driven from Lua.
#include "AssetTestUtil.h"

#include "resources/GameSceneManager.h"

#include "engine/lua/Lua.h"
#include "engine/render/RenderSettings.h"

using namespace res_test;
using Client::Library::GameSceneManager;
using engine::RenderSettings;

namespace {

// Each line ties a sky name and its extension to the bundle that holds it. The bundle paths must
// match those in kSkyLayout, which adds ".asset" to them; a sky added to one string needs its
// entry in the other.
const char* kSkyMap = "Sky01,.mat,0,sources/product/sky/one\n"
                      "Sky02,.mat,0,sources/product/sky/two\n";
// One bundle per sky, so the two skies share no bundle and each can be held or released without
// the other.
const char* kSkyLayout = "bundle sources/product/config.asset\nfile config/asset_mapping.txt\n"
                         "bundle sources/product/sky/one.asset\nfile sky/Sky01.mat\n"
                         "bundle sources/product/sky/two.asset\nfile sky/Sky02.mat\n";

class GameSceneManagerTest : public AssetTest {
protected:
    GameSceneManagerTest() {
        // The fixture is built anew for each test, but a reset hook needs adding just once per
        // process, hence the static flag.
        static bool hooked = false;
        if (!hooked) {
            vesk::testing::addResetHook([] { RenderSettings::reset(); });
            hooked = true;
        }
        // The render settings and the manager outlive a single test. Both are reset before
        // Instance() is taken, so gsm points at a new manager that has no sky and no current name.
        RenderSettings::reset();
        GameSceneManager::ResetSingletonForTests();
        gsm = GameSceneManager::Instance();
        source("config/asset_mapping.txt", kSkyMap);
        // "_Id" is a marker: the manager's setters leave it alone and it is carried over to the
        // shown copy, so the tests can tell by it which sky is on screen.
        source("sky/Sky01.mat",
               R"({"shader": "Skybox/Cubemap", "floats": {"_Exposure": 1.0, "_Rotation": 0, "_Id": 1}})");
        source("sky/Sky02.mat",
               R"({"shader": "Skybox/Cubemap", "floats": {"_Exposure": 1.0, "_Rotation": 0, "_Id": 2}})");
        // The sources must be in place before they are packed, and the bundles packed before the
        // boot, which needs the mapping to find materials by name.
        pack(kSkyLayout);
        boot();
    }
    ~GameSceneManagerTest() override {
        GameSceneManager::ResetSingletonForTests();
        RenderSettings::reset();
    }
    // SetSkybox, pumped until its callback ran.
    void setSky(const std::string& name, float exposure, float rotation) {
        // The callback writes to this local by reference, so the helper has to wait for it before
        // it returns.
        bool done = false;
        gsm->SetSkybox(
            name, [&] { done = true; }, exposure, rotation);
        // A failed ASSERT leaves only this helper, not the calling test, whose body then goes on
        // with its own checks.
        ASSERT_TRUE(pump([&] { return done; }));
    }
    // Reads from the material now shown, not from the cached one. Call it only while a sky is set,
    // as the pointer is used unchecked.
    static float skyFloat(const char* name) { return RenderSettings::skybox()->getFloat(name); }
    // True while at least one group holds the asset.
    bool held(const std::string& asset) const { return !assetHolders(asset).empty(); }

    GameSceneManager* gsm = nullptr;
};

TEST_F(GameSceneManagerTest, ModuleDefaultsAndCallsWithoutASkyDoNothing) {
    EXPECT_EQ(gsm->skybox_GroupName, "GameSkyBox_Group_{0}");
    EXPECT_EQ(gsm->GroupOf("Sky01"), "GameSkyBox_Group_Sky01");
    EXPECT_EQ(gsm->Priority(), 0);
    EXPECT_FALSE(gsm->EnableUpdate());
    EXPECT_FALSE(gsm->EnableRestart());
    // None of these calls may create a sky or log an error when there is nothing to act on; the
    // checks at the end of the test cover both.
    gsm->SetSkyBoxExposure(2);
    gsm->SetSkyBoxRotation(20);
    gsm->StopSkyBoxRotationAnim();
    int called = 0;
    // A caller may be waiting for the end of the animation, so the callback has to come even
    // though no tween is started.
    gsm->SetSkyBoxRotationAnim(90, 1, [&] { ++called; });
    EXPECT_EQ(called, 1) << "no sky: the callback runs at once";
    EXPECT_FALSE(gsm->_tweener);
    EXPECT_FALSE(RenderSettings::skybox());
    EXPECT_EQ(m_log->count(engine::LogLevel::Error), 0);
}

TEST_F(GameSceneManagerTest, SwappingSkiesReleasesThePreviousGroupAndDestroysTheOldCopy) {
    setSky("Sky01", 1.5f, 30);
    auto first = RenderSettings::skybox();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getFloat("_Id"), 1.0f);
    EXPECT_NE(first.get(), am->GetCachedMaterial("Sky01").get()) << "a copy is shown";
    // The exposure 1.5 went into the copy alone: the cached material still has the 1.0 of its
    // source.
    EXPECT_EQ(am->GetCachedMaterial("Sky01")->getFloat("_Exposure"), 1.0f) << "the cached one is untouched";
    EXPECT_FLOAT_EQ(skyFloat("_Exposure"), 1.5f);
    EXPECT_FLOAT_EQ(skyFloat("_Rotation"), 30);
    EXPECT_EQ(assetHolders("Sky01"), std::vector<std::string>{"GameSkyBox_Group_Sky01"});
    EXPECT_EQ(gsm->_curSkyBox, "Sky01");

    // The same name with a sky set: exposure only, synchronously, nothing loaded.
    bool done = false;
    gsm->SetSkybox(
        "Sky01", [&] { done = true; }, 0.5f, 200);
    // Checked without pumping a frame, so the callback must have run inside SetSkybox itself.
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(skyFloat("_Exposure"), 0.5f);
    EXPECT_FLOAT_EQ(skyFloat("_Rotation"), 30) << "the rotation is not changed";
    // The very same material object is still shown: this path makes no new copy.
    EXPECT_EQ(RenderSettings::skybox(), first);

    setSky("Sky02", 0.8f, 400);
    auto second = RenderSettings::skybox();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getFloat("_Id"), 2.0f);
    // The test's own pointer keeps the object reachable after the swap, so its destroyed state can
    // still be asked for.
    EXPECT_TRUE(first->isDestroyed()) << "the replaced copy is destroyed";
    // 400 is above 360, so one turn is taken off: 400 - 360 = 40.
    EXPECT_FLOAT_EQ(skyFloat("_Rotation"), 40);
    EXPECT_FALSE(held("Sky01")) << "the previous sky's group is released after the swap";
    EXPECT_TRUE(held("Sky02"));
}

// After a restart the current name is forgotten while the sky stays; setting
// that name again loads it again, and the group it just loaded stays held.
TEST_F(GameSceneManagerTest, SettingTheSameNameAgainAfterARestartKeepsItsGroup) {
    setSky("Sky01", 1, 0);
    // With the current name cleared, the next SetSkybox("Sky01") can't take the exposure-only path
    // and loads again, although that sky is still the one shown.
    gsm->OnRestart();
    EXPECT_EQ(gsm->_curSkyBox, "");
    EXPECT_TRUE(RenderSettings::skybox()) << "the sky material is left in place";
    setSky("Sky01", 2, 10);
    EXPECT_TRUE(held("Sky01"));

    // The same name while no sky material is set: the previous group is the new one.
    RenderSettings::reset();
    // The name is still "Sky01" here, but without a material the short path doesn't apply. The
    // group to release after the swap is then the same as the one just loaded, and releasing it
    // would leave the new sky without a holder.
    setSky("Sky01", 3, 20);
    ASSERT_TRUE(RenderSettings::skybox());
    EXPECT_FLOAT_EQ(skyFloat("_Exposure"), 3);
    EXPECT_EQ(assetHolders("Sky01"), std::vector<std::string>{"GameSkyBox_Group_Sky01"})
        << "the group just loaded is not released";
}

TEST_F(GameSceneManagerTest, AMissingSkyKeepsTheCurrentOneAndStillCallsBack) {
    setSky("Sky01", 1, 0);
    auto shown = RenderSettings::skybox();
    // setSky waits for the callback, so this line also proves that a failed load calls back;
    // otherwise the pump would fail.
    setSky("NoSuchSky", 1, 0);
    EXPECT_EQ(RenderSettings::skybox(), shown);
    EXPECT_FALSE(shown->isDestroyed());
    EXPECT_TRUE(held("Sky01"));
    EXPECT_EQ(gsm->_curSkyBox, "Sky01");
    EXPECT_GE(m_log->count(engine::LogLevel::Error, "NoSuchSky"), 1);
}

// A newer request whose sky is already loaded ends before an older one that
// still loads: the older load does not replace the newer sky.
TEST_F(GameSceneManagerTest, ALoadOvertakenByANewerRequestDoesNotReplaceTheNewerSky) {
    setSky("Sky02", 1, 0);
    int called = 0;
    std::vector<std::string> order;
    // Sky01 has not been loaded yet, so this request needs frames to finish, while the next one
    // asks for a sky that is already there.
    gsm->SetSkybox(
        "Sky01",
        [&] {
            ++called;
            order.push_back("Sky01");
        },
        2, 0);
    gsm->SetSkybox(
        "Sky02",
        [&] {
            ++called;
            order.push_back("Sky02");
        },
        3, 0);
    // Both callbacks must come, the overtaken request's too, even though its sky is never shown.
    ASSERT_TRUE(pump([&] { return called == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"Sky02", "Sky01"})) << "the newer one ends first";
    ASSERT_TRUE(RenderSettings::skybox());
    EXPECT_EQ(skyFloat("_Id"), 2.0f);
    EXPECT_FLOAT_EQ(skyFloat("_Exposure"), 3);
    EXPECT_EQ(gsm->_curSkyBox, "Sky02");
    EXPECT_TRUE(held("Sky02"));
    EXPECT_FALSE(held("Sky01")) << "the overtaken sky's group is released";
    // The overtaken load ends quietly: it does not look for its material
    // (released with its group) nor put its own previous sky back as current.
    EXPECT_FALSE(m_log->contains("no sky material")) << "the overtaken request must not try to swap";
}

TEST_F(GameSceneManagerTest, TheRotationWrapsOnceInEachDirection) {
    setSky("Sky01", 1, 0);
    struct Case {
        float in, out;
    };
    // A single step of 360 is added below 0 or taken off above 360, and the result is not reduced
    // again: 800 gives 440 and -400 gives -40. Exactly 360 is left alone, which is why 720 ends at
    // 360 and not at 0.
    for (Case c :
         {Case{800, 440}, Case{-400, -40}, Case{360, 360}, Case{361, 1}, Case{-1, 359}, Case{0, 0}, Case{720, 360}}) {
        gsm->SetSkyBoxRotation(c.in);
        EXPECT_FLOAT_EQ(skyFloat("_Rotation"), c.out) << c.in;
    }
}

TEST_F(GameSceneManagerTest, TheRotationTweenRunsThroughTheWrapAndStopsWithoutItsCallback) {
    setSky("Sky01", 1, 300);
    int finished = 0;
    // The tween adds 90 to the present angle: 300 + 90 = 390, so it has to cross the wrap.
    gsm->SetSkyBoxRotationAnim(90, 2, [&] { ++finished; });
    ASSERT_TRUE(gsm->_tweener);
    std::vector<float> seen;
    // 24 steps of 0.125 make 3 seconds for a tween of 2, so the extra steps also show that the
    // callback doesn't run twice and the end value stays.
    for (int i = 0; i < 24; ++i) {
        tick(0.125);
        seen.push_back(skyFloat("_Rotation"));
    }
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(seen.back(), 30) << "390 is written as 30";
    bool before = false, wrapped = false;
    for (float v : seen) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 360.0f);
        if (v > 300) before = true;
        // Low values count only after one above 300 was seen, so the order is checked and not just
        // the presence of both.
        if (before && v < 31) wrapped = true;
    }
    EXPECT_TRUE(before && wrapped) << "from above 300 through 360 to 30";

    gsm->SetSkyBoxRotationAnim(90, 2, [&] { ++finished; });
    tick(0.5);
    const float at = skyFloat("_Rotation");
    gsm->StopSkyBoxRotationAnim();
    // 20 steps of 0.125 make 2.5 seconds, more than the 1.5 that were left, so a tween still alive
    // would have moved the angle and called back.
    ticks(20, 0.125);
    EXPECT_FLOAT_EQ(skyFloat("_Rotation"), at) << "stopped";
    EXPECT_EQ(finished, 1) << "killed without its callback";
    // A second stop, with no tween left to kill, must be harmless.
    gsm->StopSkyBoxRotationAnim();
}

TEST_F(GameSceneManagerTest, TheExposureTweenRunsBesideOthersAndIsNotStoppedByTheRotationStop) {
    setSky("Sky01", 1, 0);
    int finished = 0;
    gsm->SetSkyBoxExposureAnim(0, 2, 1, [&] { ++finished; });
    // Only the rotation tween is kept for stopping; the exposure tween started just before has to
    // run on.
    gsm->StopSkyBoxRotationAnim();
    tick(0.5);
    const float mid = skyFloat("_Exposure");
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 2.0f);
    // 0.5 plus 6 steps of 0.125 gives 1.25 seconds, past the tween's length of 1.
    ticks(6, 0.125);
    EXPECT_FLOAT_EQ(skyFloat("_Exposure"), 2);
    EXPECT_EQ(finished, 1);

    // Steps without a sky are skipped; the callback still runs.
    gsm->SetSkyBoxExposureAnim(2, 4, 0.5f, [&] { ++finished; });
    // The sky goes away while the tween is running, so its remaining steps find no material to
    // write to.
    RenderSettings::reset();
    ticks(6, 0.125);
    EXPECT_EQ(finished, 2);
}

TEST_F(GameSceneManagerTest, LuaScriptsSwapAndAnimateTheSky) {
    engine::lua::State lua;
    lua.applyBindings();
    lua.run(R"(
        local G = Client.Library.GameSceneManager.Instance
        assert(G.skybox_GroupName == "GameSkyBox_Group_{0}")
        G:SetSkybox("Sky01", function() loaded = true end, 1.25, 350)
    )");
    // The load ends some frames after the script has returned, so the script's callback leaves its
    // result in a global that is polled here.
    ASSERT_TRUE(pump([&] { return lua.global<bool>("loaded"); }));
    lua.run(R"(
        local G = Client.Library.GameSceneManager.Instance
        assert(G._curSkyBox == "Sky01")
        G:SetSkyBoxExposure(0.75)
        G:SetSkyBoxRotationAnim(20, 1, function() turned = true end)
        assert(G._tweener ~= nil)
        G:SetSkyBoxExposureAnim(0.75, 1, 1, nil)
    )");
    // 1.25 seconds, enough for both one-second tweens. The rotation ends at 350 + 20 = 370,
    // written as 10; the exposure tween has nil for its callback and must still reach 1.
    ticks(10, 0.125);
    EXPECT_TRUE(lua.global<bool>("turned"));
    EXPECT_FLOAT_EQ(skyFloat("_Rotation"), 10);
    EXPECT_FLOAT_EQ(skyFloat("_Exposure"), 1);
    lua.run(R"(
        local G = Client.Library.GameSceneManager.Instance
        G:SetSkyBoxRotation(-30)
        G:StopSkyBoxRotationAnim()
        G:OnShutdown()
        cur = G._curSkyBox
    )");
    // -30 + 360 = 330. It is read after OnShutdown, which forgets the current name but leaves the
    // material in place.
    EXPECT_FLOAT_EQ(skyFloat("_Rotation"), 330);
    EXPECT_EQ(lua.global<std::string>("cur"), "");
}

} // namespace
