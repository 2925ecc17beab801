#pragma once
// Fixture of the sound tests: a fresh sound manager on the manual clock with
// fixed steps as long as the frames (1/8 s, exact in binary), clips of given
// lengths, and a recorder of completion callbacks.
#include "support/framework/FrameworkFixture.h"

#include "resources/AudioManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/SceneObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace audio_test {

using namespace Client::Library;
using engine::AudioClip;
using engine::AudioSource;

class AudioTest : public vesk::testing::FrameworkTest {
protected:
    static constexpr double kStep = 0.125;

    AudioTest() {
        static bool hooked = false;
        if (!hooked) {
            vesk::testing::addResetHook([] { engine::AudioListener::reset(); });
            hooked = true;
        }
        engine::Time::setFixedDeltaTime(static_cast<float>(kStep));
        AudioManager::ResetSingletonForTests();
        am = AudioManager::Instance();
    }
    ~AudioTest() override { AudioManager::ResetSingletonForTests(); }

    // Frames of 1/8 s, each with one fixed step.
    void seconds(double s) {
        for (double t = 0; t < s - 1e-9; t += kStep) tick(kStep);
    }
    std::shared_ptr<AudioClip> clip(float seconds, const std::string& name = "clip") {
        auto c = std::make_shared<AudioClip>(name, 1, 8000, 16, static_cast<std::int64_t>(seconds * 8000));
        m_clips.push_back(c);
        return c;
    }
    // A callback that records its name.
    ActionDelegate note(const std::string& name) {
        return [this, name] { calls.push_back(name); };
    }
    static AudioConfig config(float volume, int priority, int type, bool loop = false, float fadeIn = 0,
                              float fadeOut = 0) {
        AudioConfig c;
        c.volume = volume;
        c.priority = priority;
        c.type = type;
        c.isLoop = loop;
        c.fadeInTime = fadeIn;
        c.fadeOutTime = fadeOut;
        return c;
    }
    // A source on an object of its own (not the manager's).
    AudioSource* ownSource(const std::string& name = "speaker") {
        return engine::SceneObject::create(name)->addComponent<AudioSource>();
    }

    AudioManager* am = nullptr;
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<AudioClip>> m_clips;
};

} // namespace audio_test
