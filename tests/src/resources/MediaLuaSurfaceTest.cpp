// The media services as Lua scripts see them in the Lua host's environment:
// every offered member of the sound manager, its play record, effect sounds,
// the video listener and the skybox manager, and a game's sound played the
// way a script does it (clip loaded by group, source from the pool, played
// and pooled again at its end). A missing or misnamed member fails a test.
#include "AssetTestUtil.h"
#include "support/engine/LuaSurface.h"
#include "support/framework/LuaHostFixture.h"

#include "resources/AudioManager.h"
#include "resources/EffectSound.h"
#include "resources/GameSceneManager.h"
#include "resources/VideoListener.h"
#include "script/LuaHelper.h"

#include "engine/audio/AudioListener.h"
#include "engine/lua/Lua.h"
#include "engine/render/RenderSettings.h"
#include "engine/runtime/Time.h"

using namespace res_test;

namespace {

const char* const kMembers = vesk::testing::kLuaMembersCheck;

class MediaLuaSurfaceTest : public AssetTest, public vesk::testing::LuaHost {
protected:
    MediaLuaSurfaceTest() {
        static bool hooked = false;
        if (!hooked) {
            vesk::testing::addResetHook([] {
                engine::AudioListener::reset();
                engine::RenderSettings::reset();
            });
            hooked = true;
        }
        engine::Time::setFixedDeltaTime(0.125f);
        AudioManager::ResetSingletonForTests();
        GameSceneManager::ResetSingletonForTests();
        m_chunkName = "surface";
        startHost();
        check(kMembers);
    }
    ~MediaLuaSurfaceTest() override {
        resetHost();
        AudioManager::ResetSingletonForTests();
        GameSceneManager::ResetSingletonForTests();
    }
};

TEST_F(MediaLuaSurfaceTest, EveryOfferedMemberIsThere) {
    auto* go = engine::SceneObject::create("fx");
    auto* fx = go->addComponent<EffectSound>();
    auto* screen = go->addComponent<VideoListener>();
    screen->m_mediaPlayer = go->addComponent<engine::VideoPlayer>();
    globals().set("fx", fx);
    globals().set("screen", screen);
    check(R"(
        local L = Client.Library
        local module = {'Initialize', 'ModuleUpdate', 'ModuleLateUpdate', 'ModuleFixedUpdate', 'OnShutdown', 'OnRestart',
                        'Priority', 'ShutDownPriority', 'RestartPriority', 'EnableUpdate', 'EnableRestart'}
        local am = L.AudioManager.Instance
        members(am, module, 'AudioManager')
        members(am, {'m_orgSoundVolume', 'InitSoundPriority', 'SetMusicVolume', 'SetVoiceVolume', 'SetSoundVolume', 'Get',
                     'GetFromPool', 'ReturnToPool', 'AddSoundSource', 'RemoveSoundSource', 'AddSkillSounds',
                     'RemoveSkillSounds', 'SetSoundPriority', 'AddSpecialEffectSound', 'Play', 'Stop', 'Pause', 'UnPause',
                     'DestroyAudio'}, 'AudioManager')
        assert(am.Priority == 0 and am.ShutDownPriority == 0 and am.RestartPriority == 0)
        assert(not am.EnableUpdate and not am.EnableRestart)
        local cfg = L.AudioConfig()
        members(cfg, {'volume', 'isLoop', 'fadeInTime', 'fadeOutTime', 'priority', 'type'}, 'AudioConfig')
        members(fx, {'isSkillSound', 'soundSpecialKey', 'soundSpecialOffset', 'sources', 'PlayAudioClilp'}, 'EffectSound')
        members(screen, {'m_videoUrl', 'm_Loop', 'm_mediaPlayer', '_videoPath', 'OnMediaPlayerEvent'}, 'VideoListener')
        local g = L.GameSceneManager.Instance
        members(g, module, 'GameSceneManager')
        assert(g._tweener == nil, 'no rotation animation yet')
        members(g, {'skybox_GroupName', '_curSkyBox', 'Init', 'SetSkybox', 'SetSkyBoxExposure',
                    'SetSkyBoxRotation', 'SetSkyBoxExposureAnim', 'SetSkyBoxRotationAnim', 'StopSkyBoxRotationAnim'},
                'GameSceneManager')
    )");
}

// The way a game's script plays a sound: the clip is loaded by group through
// the asset manager, a source comes from the sound manager's pool, and the
// play record says volume, ducking priority and sound type.
TEST_F(MediaLuaSurfaceTest, AScriptPlaysAGameSound) {
    packGame();
    boot();
    check(R"(
        Client.Library.AssetManager.Instance:LoadAssets("ui_sound", function() loaded = true end, {"click"})
    )");
    ASSERT_TRUE(pump([&] { return globals().get<bool>("loaded"); }));
    check(R"(
        local am = Client.Library.AudioManager.Instance
        local clip = Client.Library.AssetManager.Instance:GetCachedAudioClip("click")
        source = am:GetFromPool()
        local cfg = Client.Library.AudioConfig()
        cfg.volume = 0.8
        cfg.priority = 3
        cfg.type = 3
        am:Play(source, clip, cfg, function() ended = true end, 0, true)
        assert(source.isPlaying and source.clip == clip and math.abs(source.volume - 0.8) < 1e-6)
    )");
    auto* source = globals().get<engine::AudioSource*>("source");
    ASSERT_TRUE(source);
    EXPECT_TRUE(AudioManager::Instance()->IsRegistered(3, source));
    for (int i = 0; i < 4 && !globals().get<bool>("ended"); ++i) frame(0.125);
    ASSERT_TRUE(globals().get<bool>("ended")) << "a 0.1 s clip ends with the next fixed step";
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(AudioManager::Instance()->PoolSize(), 1u);
    check(R"(
        local am = Client.Library.AudioManager.Instance
        assert(am:GetFromPool() == source)
        am:Play(source, nil, Client.Library.AudioConfig(), nil, 0, false) -- no clip, no callback: nothing happens
        am:Stop(source, 0, 3, nil, 0, false)
        assert(not source.isPlaying)
    )");
}

} // namespace
