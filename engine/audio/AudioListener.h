#pragma once
// AudioListener: the ears of the scene. The overall volume and the pause of
// all sound are global, as there is one output; the component marks the
// object that hears (a second enabled listener is reported).
#include "engine/core/Component.h"

#include <vector>

namespace engine {

class AudioListener : public Component {
public:
    // Overall volume 0..1 (clamped).
    static float volume();
    static void setVolume(float volume);
    // While paused no audio source advances.
    static bool pause();
    static void setPause(bool paused);
    // Enabled listeners, in the order they were enabled.
    static const std::vector<AudioListener*>& active();
    // Volume 1, not paused (tests, shutdown).
    static void reset();

    void onEnable() override;
    void onDisable() override;
};

} // namespace engine
