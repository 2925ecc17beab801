/*
 * Simulates playback by counting seconds. update hands the unscaled frame time to advance, which
 * moves the main voice and the one-shots by the same pitch-scaled step and ends those that reach
 * their clip's length. play, pause and stop just set the state that the next advance and isPlaying
 * read.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioListener.h"
#include "engine/runtime/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioSource::AudioSource(const AudioSource& other)
    : Component(other), m_clip(other.m_clip), m_volume(other.m_volume), m_pitch(other.m_pitch), m_loop(other.m_loop) {}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    if (clip == m_clip) return;
    m_clip = std::move(clip);
    m_playing = false;
    m_paused = false;
    m_time = 0;
}

void AudioSource::setVolume(float volume) { m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }

void AudioSource::setPitch(float pitch) { m_pitch = std::isfinite(pitch) ? std::clamp(pitch, -3.0f, 3.0f) : 1.0f; }

void AudioSource::play() {
    m_time = 0;
    // One flag pauses the whole source, so play also releases one-shots that were held.
    m_paused = false;
    m_playing = m_clip != nullptr && isActiveAndEnabled();
}

void AudioSource::stop() {
    m_playing = false;
    m_paused = false;
    m_time = 0;
    m_oneShots.clear();
}

void AudioSource::pause() {
    // Pausing a silent source leaves the flag clear, so a one-shot started afterwards is not held.
    if (m_playing || !m_oneShots.empty()) m_paused = true;
}

void AudioSource::unPause() { m_paused = false; }

bool AudioSource::isPlaying() const { return !m_paused && (m_playing || !m_oneShots.empty()); }

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip || !isActiveAndEnabled()) return;
    m_oneShots.push_back(Voice{std::move(clip), volumeScale, 0});
    ++m_oneShotsStarted;
}

void AudioSource::setTime(float seconds) {
    // Without a clip the range is 0 to 0, so the position becomes 0.
    const double length = m_clip ? m_clip->length() : 0.0;
    m_time = std::clamp(static_cast<double>(std::isfinite(seconds) ? seconds : 0.0f), 0.0, length);
}

void AudioSource::update() {
    if (m_paused || AudioListener::pause()) return;
    advance(Time::unscaledDeltaTime());
}

void AudioSource::advance(double seconds) {
    // A negative pitch also moves forward: 0.5 s at pitch -2 is a step of 1 s. Pitch 0 holds the
    // one-shots too.
    const double step = seconds * std::fabs(m_pitch);
    if (step <= 0) return;
    if (m_playing && m_clip) {
        const double length = m_clip->length();
        m_time += step;
        if (m_time >= length) {
            if (m_loop && length > 0) {
                // Keeps the overshoot so that loops do not drift: in a 2 s clip, 1.75 plus a step
                // of 0.5 goes on at 0.25. The length test above keeps fmod from dividing by zero.
                m_time = std::fmod(m_time, length);
            } else {
                m_playing = false;
                m_time = 0;
            }
        }
    }
    for (auto& v : m_oneShots) v.time += step;
    m_oneShots.erase(std::remove_if(m_oneShots.begin(), m_oneShots.end(),
                                    [](const Voice& v) { return v.time >= v.clip->length(); }),
                     m_oneShots.end());
}

void AudioSource::onDisable() { stop(); }

} // namespace engine

// ---- stored in object templates ----
#include "engine/core/Serialized.h"

VESK_SERIALIZED_COMPONENT(engine::AudioSource, "Engine.AudioSource") {
    using engine::AudioSource;
    fields.add("clip", &AudioSource::clip, &AudioSource::setClip)
        .add("volume", &AudioSource::volume, &AudioSource::setVolume)
        .add("pitch", &AudioSource::pitch, &AudioSource::setPitch)
        .add("loop", &AudioSource::loop, &AudioSource::setLoop);
}
