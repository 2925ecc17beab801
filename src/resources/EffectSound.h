#pragma once
// The sounds of a visual effect, played through the sound manager. While the
// effect is enabled its sources are registered for ducking under a skill
// priority; an effect with a special key stays silent when another effect
// with that key started less than soundSpecialOffset seconds before it was
// created; PlayAudioClilp(index) plays one source's clip once (animation
// events call it by name). Nothing is registered or played while the sound
// volume is 0.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace Client::Library {

class EffectSound : public engine::Component {
public:
    // Registers under the drive-skill priority when true, else the skill priority.
    bool isSkillSound = true;
    // Name of the special effect; empty: no limit.
    std::string soundSpecialKey;
    // Seconds during which a second effect with the same key stays silent.
    float soundSpecialOffset = 0.1f;
    // The effect's sounds, by index.
    std::vector<engine::Ref<engine::AudioSource>> sources;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    // Plays the clip of sources[_id] once on that source. An index outside
    // the sources (or an empty slot) is reported and plays nothing.
    void PlayAudioClilp(int _id);

    bool CanPlay() const { return m_canPlay; }
    // Whether the sources are registered with the sound manager now.
    bool IsRegistered() const { return m_registeredPriority != 0; }

private:
    bool m_canPlay = true;
    // What onEnable registered (priority 0: nothing), so onDisable removes
    // exactly that, whatever changed in between.
    int m_registeredPriority = 0;
    std::vector<engine::Ref<engine::AudioSource>> m_registered;
};

} // namespace Client::Library
