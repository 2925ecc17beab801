#pragma once
// AudioSource: plays audio clips on its scene object. There is no sound
// device: a clip "plays" for its length divided by |pitch| seconds of
// unscaled frame time (sound does not follow the game's time scale), so
// tests step through it on the manual clock. The main voice is the clip set
// on the source (play, stop, pause, loop); one-shot voices play a clip once
// beside it and end by themselves. Disabling the source stops it. While the
// audio listener is paused nothing advances.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <memory>
#include <vector>

namespace engine {

class AudioSource : public Component {
public:
    AudioSource() = default;
    // A copy has the settings and the clip, and is not playing.
    AudioSource(const AudioSource& other);

    const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
    // A different clip stops the main voice.
    void setClip(std::shared_ptr<AudioClip> clip);
    // 0..1 (clamped).
    float volume() const { return m_volume; }
    void setVolume(float volume);
    // -3..3 (clamped); the speed of playback, 0 holds it still.
    float pitch() const { return m_pitch; }
    void setPitch(float pitch);
    bool loop() const { return m_loop; }
    void setLoop(bool loop) { m_loop = loop; }

    // Starts the clip from its beginning (nothing without a clip).
    void play();
    // Stops the main voice and every one-shot voice.
    void stop();
    // Holds playback where it is; unPause goes on from there.
    void pause();
    void unPause();
    bool isPaused() const { return m_paused; }
    // True while the main voice or a one-shot voice sounds (not while paused).
    bool isPlaying() const;
    // Plays a clip once beside the main voice, at volume * volumeScale.
    void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    // Seconds into the clip of the main voice.
    float time() const { return static_cast<float>(m_time); }
    void setTime(float seconds);
    // One-shot voices still sounding.
    int oneShotCount() const { return static_cast<int>(m_oneShots.size()); }
    // One-shot plays started since creation.
    int oneShotsStarted() const { return m_oneShotsStarted; }

    void update() override;
    void onDisable() override;

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1.0f;
        double time = 0;
    };
    void advance(double seconds);

    std::shared_ptr<AudioClip> m_clip;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_loop = false;
    bool m_playing = false; // main voice started and not ended or stopped
    bool m_paused = false;
    double m_time = 0;
    std::vector<Voice> m_oneShots;
    int m_oneShotsStarted = 0;
};

} // namespace engine
