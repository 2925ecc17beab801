#pragma once
// The one service that plays the game's sounds. It owns a pool of audio
// sources on its own scene object, keeps a registry of playing sources by
// ducking priority and sound type, lowers every source whose priority is
// below the highest one playing, keeps the stored music, voice and sound
// volumes, fades sounds in and out with volume tweens (fixed-update phase),
// calls a completion callback when a sound ends, and keeps a short-lived
// list of special-effect names so one effect does not start twice within a
// given time. Main thread only.
//
// A source is played by one Play at a time: Play and Stop end whatever an
// earlier Play or Stop of the same source still had scheduled (its end, its
// fades and their callbacks), so a source taken again from the pool is never
// stopped or called back by its earlier use.
#include "core/Delegates.h"
#include "core/Singleton.h"
#include "resources/AudioConfig.h"

#include "engine/async/Routine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tsl/ordered_map.h>

namespace Client::Library {

class AudioManager : public Base::SingletonComponent<AudioManager> {
public:
    // Stored settings (float values).
    static constexpr const char* MUSIC_VOLUME_KEY = "MusicVolume";
    static constexpr const char* VOICE_VOLUME_KEY = "VoiceVolume";
    static constexpr const char* SOUND_VOLUME_KEY = "SoundVolume";
    // Sound type of the effect components' sources.
    static constexpr int SOUND_TYPE_EFFECT = 3;

    // Sound volume: scripts and effect components read and write it directly.
    float m_orgSoundVolume = 1.0f;

    void Initialize() override { Init(); }

    // ---- volumes and ducking ----
    // _priorityVolume in percent (80: lower priorities play at 0.8 of their volume).
    void InitSoundPriority(int _priorityVolume, int _skillPriority, int _driveSkillPriority);
    void SetMusicVolume(float _volume);
    void SetVoiceVolume(float _volume);
    void SetSoundVolume(float _volume);
    // The ducking pass over the registry.
    void SetSoundPriority();

    // ---- sources ----
    // A source from the pool (the priority plays no part).
    engine::AudioSource* Get(int _priority);
    // Pops the pool; a new source on the manager's object when it is empty.
    engine::AudioSource* GetFromPool();
    // Volume and pitch back to 1, then onto the pool (once).
    void ReturnToPool(engine::AudioSource* source);

    // ---- the registry ----
    void AddSoundSource(int _priority, engine::AudioSource* _source, int _type);
    void RemoveSoundSource(int _priority, engine::AudioSource* _source);
    // Under the drive-skill priority when _isSkill, else the skill priority, as sound type 3.
    void AddSkillSounds(bool _isSkill, const std::vector<engine::AudioSource*>& _sources);
    void RemoveSkillSounds(bool _isSkill, const std::vector<engine::AudioSource*>& _sources);
    // The priority AddSkillSounds uses.
    int SkillSoundPriority(bool _isSkill) const { return _isSkill ? m_soundDriveSkillPriority : m_soundSkillPriority; }

    // ---- special effects ----
    // False when the name started less than its duration ago; else true, and
    // the name is forgotten after _duration seconds of game time.
    bool AddSpecialEffectSound(const std::string& _soundName, float _duration);

    // ---- playing ----
    // isInBattle 1: the fades ignore the game's time scale.
    void Play(engine::AudioSource* _source, std::shared_ptr<engine::AudioClip> _clip, const AudioConfig& _config,
              ActionDelegate _onFinished, int isInBattle, bool returnPool);
    // _priority: the priority the sound was played with.
    void Stop(engine::AudioSource* _source, float _fadeOutTime, int _priority, ActionDelegate _onFinished,
              int isInBattle, bool returnPool);
    void Pause(engine::AudioSource* _source);
    void UnPause(engine::AudioSource* _source);
    // Destroys every audio source on the manager's object; empties the registry and the pool.
    void DestroyAudio();

    // ---- inspection ----
    float SoundPriorityVolume() const { return m_soundPriorityVolume; }
    int SoundSkillPriority() const { return m_soundSkillPriority; }
    int SoundDriveSkillPriority() const { return m_soundDriveSkillPriority; }
    float OrgMusicVolume() const { return m_orgMusicVolume; }
    float OrgVoiceVolume() const { return m_orgVoiceVolume; }
    // Priorities with an inner map (empty ones included), ascending.
    std::vector<int> RegisteredPriorities() const;
    // The sources registered under a priority with their types, destroyed ones as null.
    std::vector<std::pair<engine::AudioSource*, int>> RegisteredSources(int _priority) const;
    bool IsRegistered(int _priority, const engine::AudioSource* _source) const;
    std::size_t PoolSize() const { return m_poolSources.size(); }
    const std::vector<std::string>& SpecialSoundList() const { return m_specialSoundList; }
    engine::SceneObject* CacheObject() const { return m_cacheObj.get(); }

private:
    struct Entry {
        engine::Ref<engine::AudioSource> source;
        int type = 0;
    };
    using SourceMap = tsl::ordered_map<const engine::AudioSource*, Entry>;

    void Init();
    float GetVolumeByType(int _type) const;
    engine::async::Routine RemoveSpecialEffectSoundDelay(std::string _soundName, float _delay);
    engine::AudioSource* NewSource();
    void PushToPool(engine::AudioSource* source);
    // Ends what an earlier Play or Stop of the source still had scheduled.
    void EndScheduled(engine::AudioSource* _source);
    // Unregisters a source and runs the ducking pass (priority > 0 only).
    void Unregister(int _priority, engine::AudioSource* _source);

    std::map<int, SourceMap> m_cacheSources; // priority -> (source -> sound type)
    std::vector<std::string> m_specialSoundList;
    std::vector<engine::Ref<engine::AudioSource>> m_poolSources; // a stack: the back is popped first
    engine::Ref<engine::SceneObject> m_cacheObj;
    float m_soundPriorityVolume = 1.0f;
    int m_soundSkillPriority = 2;
    int m_soundDriveSkillPriority = 2;
    float m_orgMusicVolume = 1.0f;
    float m_orgVoiceVolume = 1.0f;
    // The priority of each source's running Play, while it runs.
    std::unordered_map<const engine::AudioSource*, int> m_playPriority;
};

} // namespace Client::Library
