/*
 * Ties a visual effect's audio sources to the sound manager for as long as the effect is enabled.
 * awake decides once whether the effect may sound, onEnable registers the sources and records what
 * it registered, and onDisable takes back exactly that record. PlayAudioClilp depends on the
 * decision from awake and on the current volume, not on the registration.
 */
#include "resources/EffectSound.h"

#include "core/LogUtils.h"
#include "resources/AudioManager.h"

namespace Client::Library {

using VESKUtility::LogUtils;

namespace {
// Empty slots and sources already destroyed are left out, so the manager is handed only non-null
// pointers.
std::vector<engine::AudioSource*> live(const std::vector<engine::Ref<engine::AudioSource>>& refs) {
    std::vector<engine::AudioSource*> out;
    for (const auto& r : refs)
        if (auto* s = r.get()) out.push_back(s);
    return out;
}
// The sound manager, unless it has been destroyed (as while the app shuts down).
AudioManager* manager() { return AudioManager::Destroyed() ? nullptr : AudioManager::Instance(); }
} // namespace

void EffectSound::awake() {
    // Without a key, or with no manager, m_canPlay keeps its initial true.
    if (!soundSpecialKey.empty())
        if (AudioManager* m = manager()) m_canPlay = m->AddSpecialEffectSound(soundSpecialKey, soundSpecialOffset);
}

void EffectSound::onEnable() {
    AudioManager* m = manager();
    // The volume is read only at this moment: an effect enabled at volume 0 stays unregistered
    // until it is enabled again.
    if (!m || m->m_orgSoundVolume <= 0) return;
    m->AddSkillSounds(isSkillSound, live(sources));
    m_registeredPriority = m->SkillSoundPriority(isSkillSound);
    m_registered = sources;
}

void EffectSound::onDisable() {
    const int priority = m_registeredPriority;
    // The record is moved out and reset before the manager is looked up, so IsRegistered turns
    // false even when the manager is already gone.
    auto registered = std::move(m_registered);
    m_registeredPriority = 0;
    m_registered.clear();
    AudioManager* m = priority != 0 ? manager() : nullptr;
    if (!m) return;
    for (engine::AudioSource* s : live(registered)) m->RemoveSoundSource(priority, s);
}

void EffectSound::PlayAudioClilp(int _id) {
    if (!m_canPlay) return;
    AudioManager* m = manager();
    if (!m || m->m_orgSoundVolume <= 0) return;
    // With three sources, ids 0 to 2 pass, while -1 and 3 are logged. The tests above come first,
    // so a silenced effect reports nothing.
    if (_id < 0 || static_cast<std::size_t>(_id) >= sources.size()) {
        LogUtils::LogError(engine::format("EffectSound.PlayAudioClilp: no sound {0} on {1} ({2} sounds)", _id,
                                          toString(), sources.size()));
        return;
    }
    engine::AudioSource* s = sources[static_cast<std::size_t>(_id)].get();
    if (!s) {
        LogUtils::LogError(engine::format("EffectSound.PlayAudioClilp: sound {0} of {1} is missing", _id, toString()));
        return;
    }
    s->playOneShot(s->clip());
}

} // namespace Client::Library

// ---- stored in object templates ----
#include "engine/core/Serialized.h"

// Only the four settings are listed. The play decision and the registration record are run-time
// state, set by awake and onEnable.
VESK_SERIALIZED_COMPONENT(Client::Library::EffectSound, "Client.Library.EffectSound") {
    using Client::Library::EffectSound;
    fields.add("isSkillSound", &EffectSound::isSkillSound)
        .add("soundSpecialKey", &EffectSound::soundSpecialKey)
        .add("soundSpecialOffset", &EffectSound::soundSpecialOffset)
        .add("sources", &EffectSound::sources);
}
