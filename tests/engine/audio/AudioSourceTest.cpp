// Audio sources and the listener on the manual clock: clips sound for their
// length over |pitch|, loops, pauses, one-shot voices, the listener's pause,
// and the source reached from Lua.
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/bundle/AssetLoaders.h"
#include "engine/bundle/BundleTestUtil.h"
#include "engine/core/FileUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/Lua.h"
#include "engine/runtime/Time.h"
#include "support/engine/EngineFixture.h"

#include <gtest/gtest.h>

using engine::AudioClip;
using engine::AudioListener;
using engine::AudioSource;
using engine::SceneObject;

namespace {

// Gives each test one source on a new object and a clock that moves only through seconds() or
// tick().
class AudioSourceTest : public vesk::testing::EngineTest {
protected:
    AudioSourceTest() {
        // The fixture is constructed again for each test, so the static flag keeps the hook from
        // being added more than once.
        static bool hooked = false;
        if (!hooked) {
            vesk::testing::addResetHook([] { AudioListener::reset(); });
            hooked = true;
        }
        AudioListener::reset();
        go = SceneObject::create("speaker");
        source = go->addComponent<AudioSource>();
    }
    // Frames of a quarter second (exact in binary).
    void seconds(double s) {
        // seconds(1.25) is five ticks. The small tolerance keeps a rounding error in s from adding
        // a tick; a value between steps is rounded up, so 0.3 gives two.
        for (double t = 0; t < s - 1e-9; t += 0.25) tick(0.25);
    }
    static std::shared_ptr<AudioClip> clip(float seconds, const std::string& name = "clip") {
        // Length is samples over frequency: clip(0.5f) gets 4000 samples at 8000 a second.
        return std::make_shared<AudioClip>(name, 1, 8000, 16, static_cast<std::int64_t>(seconds * 8000));
    }

    SceneObject* go = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, AClipReadFromAWavHeaderSoundsForItsLength) {
    const std::string wav = m_dir.file("beep.wav");
    bundle_test::makeWav(wav, 2, 22050, 33075); // 1.5 s made by Python's wave module
    auto bytes = engine::readFile(wav);
    ASSERT_TRUE(bytes);
    auto beep = engine::decode::wav("beep", *bytes);
    ASSERT_FLOAT_EQ(beep->length(), 1.5f);

    source->setClip(beep);
    EXPECT_FALSE(source->isPlaying()) << "setting a clip does not start it";
    source->play();
    EXPECT_TRUE(source->isPlaying());
    seconds(1.25);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 1.25f);
    seconds(0.25);
    EXPECT_FALSE(source->isPlaying()) << "ended at 1.5 s";
    // The position goes back to 0 at the end and does not stay at 1.5.
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, PitchScalesThePlayingTimeAndTheGameTimeScaleDoesNot) {
    struct Case {
        float pitch;
        double endsAfter; // seconds of frame time
    };
    // A clip of 1 s lasts 1 / |pitch| seconds: 0.5 s at pitch 2 and 2 s at pitch 0.5, with -2
    // ending as soon as 2. Looking one frame before the end and again at the end pins the length
    // to a single 0.25 s frame.
    for (const Case& c : {Case{2.0f, 0.5}, Case{0.5f, 2.0}, Case{-2.0f, 0.5}, Case{1.0f, 1.0}}) {
        SCOPED_TRACE(c.pitch);
        source->setClip(clip(1.0f));
        source->setPitch(c.pitch);
        source->play();
        seconds(c.endsAfter - 0.25);
        EXPECT_TRUE(source->isPlaying());
        seconds(0.25);
        EXPECT_FALSE(source->isPlaying());
    }
    source->setPitch(1.0f);
    // With game time frozen the 1 s clip must still run out. The scale is put back afterwards so
    // the checks below run at normal speed.
    engine::Time::setTimeScale(0.0f);
    source->play();
    seconds(1.0);
    EXPECT_FALSE(source->isPlaying()) << "sound runs on unscaled time";
    engine::Time::setTimeScale(1.0f);

    source->setPitch(0.0f);
    // At pitch 0 the position gains nothing per frame, so a 1 s clip is still playing after 5 s.
    source->play();
    seconds(5.0);
    EXPECT_TRUE(source->isPlaying()) << "pitch 0 holds the sound still";
    source->setPitch(9.0f);
    EXPECT_EQ(source->pitch(), 3.0f) << "pitch is clamped";
    source->setVolume(1.5f);
    EXPECT_EQ(source->volume(), 1.0f) << "volume is clamped";
}

TEST_F(AudioSourceTest, LoopsPausesAndStops) {
    source->setClip(clip(1.0f));
    source->setLoop(true);
    source->play();
    seconds(2.5);
    EXPECT_TRUE(source->isPlaying()) << "a loop never ends by itself";
    // 2.5 s into a 1 s loop is two full rounds plus 0.5.
    EXPECT_FLOAT_EQ(source->time(), 0.5f);

    source->pause();
    // A paused source reports not playing, so isPaused() is what tells it from a stopped one.
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    seconds(3.0);
    EXPECT_FLOAT_EQ(source->time(), 0.5f) << "paused: held where it was";
    source->unPause();
    EXPECT_TRUE(source->isPlaying());
    seconds(0.25);
    EXPECT_FLOAT_EQ(source->time(), 0.75f);

    source->stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    source->unPause();
    EXPECT_FALSE(source->isPlaying()) << "unPause does not restart a stopped source";

    source->play();
    source->setClip(clip(2.0f, "other"));
    EXPECT_FALSE(source->isPlaying()) << "another clip stops the playing one";
    source->setClip(nullptr);
    source->play();
    EXPECT_FALSE(source->isPlaying()) << "nothing plays without a clip";
}

TEST_F(AudioSourceTest, OneShotVoicesSoundBesideTheClipAndStopWithTheSource) {
    // The source has no clip of its own here; one-shots alone make isPlaying() true.
    source->playOneShot(clip(0.5f));
    source->playOneShot(clip(1.0f));
    EXPECT_TRUE(source->isPlaying()) << "one-shots count as playing";
    EXPECT_EQ(source->oneShotCount(), 2);
    seconds(0.5);
    EXPECT_EQ(source->oneShotCount(), 1);
    seconds(0.5);
    EXPECT_EQ(source->oneShotCount(), 0);
    EXPECT_FALSE(source->isPlaying());
    // This counter is a running total and does not fall as voices end, unlike oneShotCount(). That
    // is why it reads 3 further down: two here, one more before stop(), none for the null clip.
    EXPECT_EQ(source->oneShotsStarted(), 2);

    source->playOneShot(clip(1.0f));
    source->stop();
    EXPECT_EQ(source->oneShotCount(), 0) << "stop ends one-shots too";
    source->playOneShot(nullptr);
    EXPECT_EQ(source->oneShotsStarted(), 3) << "no clip, no one-shot";
}

TEST_F(AudioSourceTest, DisablingStopsAndADisabledSourceDoesNotPlay) {
    source->setClip(clip(1.0f));
    source->play();
    source->playOneShot(clip(1.0f));
    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    // Both calls on the disabled source are ignored, with no error raised.
    source->play();
    source->playOneShot(clip(1.0f));
    EXPECT_FALSE(source->isPlaying());
    go->setActive(true);
    source->setEnabled(true);
    source->play();
    EXPECT_TRUE(source->isPlaying());
    // Deactivating the object silences the source just as disabling the component does.
    go->setActive(false);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, TheListenersPauseHoldsEverySourceAndASecondListenerIsReported) {
    auto* ears = go->addComponent<AudioListener>();
    EXPECT_EQ(AudioListener::active(), std::vector<AudioListener*>{ears});
    source->setClip(clip(1.0f));
    source->play();
    AudioListener::setPause(true);
    seconds(2.0);
    // The listener's pause differs from the source's own: isPlaying() stays true while the
    // position stands. After 2 s held, the 1 s clip still has its full second to go.
    EXPECT_TRUE(source->isPlaying()) << "held, not ended";
    EXPECT_EQ(source->time(), 0.0f);
    AudioListener::setPause(false);
    seconds(1.0);
    EXPECT_FALSE(source->isPlaying());

    SceneObject::create("other")->addComponent<AudioListener>();
    EXPECT_EQ(m_log->count(engine::LogLevel::Warning, "2 audio listeners"), 1);
    // One listener component goes while its object and the source stay, which leaves the one on
    // the other object in the list.
    engine::destroy(ears);
    tick(0.25);
    EXPECT_EQ(AudioListener::active().size(), 1u);
}

TEST_F(AudioSourceTest, LuaPlaysASourceAndReadsItsState) {
    engine::lua::State lua;
    lua.applyBindings();
    lua.setGlobal("src", source);
    auto one = clip(1.0f); // Lua holds engine objects weakly
    lua.setGlobal("clip", one);
    // The script writes through the bindings and the checks below read the same values from C++,
    // so a binding that only stored them on the Lua side would fail.
    lua.run(R"(
        src.clip = clip
        src.volume = 0.25
        src.loop = false
        src:Play()
        assert(src.isPlaying)
        src:PlayOneShot(clip, 0.5)
        Engine.AudioListener.volume = 0.5
    )");
    EXPECT_EQ(source->volume(), 0.25f);
    EXPECT_EQ(source->oneShotCount(), 1);
    EXPECT_EQ(AudioListener::volume(), 0.5f);
    seconds(1.0);
    // The clip and the one-shot both last 1 s, so after four ticks neither is left to keep
    // isPlaying true.
    EXPECT_FALSE(lua.run("return src.isPlaying")[0].as<bool>());
}

} // namespace
