#pragma once
// Sound data as the audio layer plays it. The headless host keeps only the
// description read from the file (the bundle loader reads WAV headers).
#include "engine/core/Object.h"
#include "engine/core/SerializedTraits.h"

#include <cstdint>
#include <string>
#include <utility>

namespace engine {

class AudioClip : public Object {
public:
    AudioClip(std::string name, int channels, int frequency, int bitsPerSample, std::int64_t samples)
        : Object(std::move(name)), m_channels(channels), m_frequency(frequency), m_bitsPerSample(bitsPerSample),
          m_samples(samples) {}
    int channels() const { return m_channels; }
    int frequency() const { return m_frequency; }
    int bitsPerSample() const { return m_bitsPerSample; }
    // Sample frames per channel.
    std::int64_t samples() const { return m_samples; }
    // Seconds.
    float length() const {
        return m_frequency > 0 ? static_cast<float>(static_cast<double>(m_samples) / m_frequency) : 0.0f;
    }

private:
    int m_channels;
    int m_frequency;
    int m_bitsPerSample;
    std::int64_t m_samples;
};

} // namespace engine

VESK_ASSET_KIND(engine::AudioClip, "AudioClip")
