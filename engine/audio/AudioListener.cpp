/*
 * Keeps one program-wide volume, pause flag and list of enabled listeners behind static accessors,
 * while a component just enters and leaves that list.
 */
#include "engine/audio/AudioListener.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
struct ListenerState {
    float volume = 1.0f;
    bool paused = false;
    std::vector<AudioListener*> active;
};
ListenerState& state() {
    static ListenerState s;
    return s;
}
} // namespace

float AudioListener::volume() { return state().volume; }
void AudioListener::setVolume(float volume) {
    // NaN would pass through clamp unchanged, so any value that is not finite becomes 0, silence;
    // 1.5 becomes 1.
    state().volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}
bool AudioListener::pause() { return state().paused; }
void AudioListener::setPause(bool paused) { state().paused = paused; }
const std::vector<AudioListener*>& AudioListener::active() { return state().active; }

// Leaves the active list alone, because listeners take themselves out in onDisable.
void AudioListener::reset() {
    state().volume = 1.0f;
    state().paused = false;
}

void AudioListener::onEnable() {
    auto& a = state().active;
    // Tested before the push, so with one listener already enabled the message says 2.
    if (!a.empty())
        Log::warning("There are " + std::to_string(a.size() + 1) + " audio listeners in the scene; one is heard.");
    a.push_back(this);
}

void AudioListener::onDisable() {
    auto& a = state().active;
    a.erase(std::remove(a.begin(), a.end(), this), a.end());
}

} // namespace engine

#include "engine/core/Serialized.h"

VESK_SERIALIZED_COMPONENT(engine::AudioListener, "Engine.AudioListener") {}
