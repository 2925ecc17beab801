#include "resources/AudioManager.h"

#include "core/LogUtils.h"

#include "engine/async/Async.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/SceneObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/tween/Tweens.h"

#include <algorithm>

namespace Client::Library {

using engine::AudioSource;
namespace tw = engine::tween;

namespace {
bool alive(const AudioSource* s) { return s && !s->isDestroyed(); }
const engine::Object* key(const AudioSource* s) { return s; }

// A volume tween of a source in the fixed-update phase.
std::shared_ptr<tw::ValueTween<float>> volumeTween(AudioSource* source, float to, float seconds, int isInBattle) {
    engine::Ref<AudioSource> ref(source);
    auto t = tw::to<float>([ref] { return ref ? ref->volume() : 0.0f; },
                           [ref](const float& v) {
                               if (ref) ref->setVolume(v);
                           },
                           to, std::max(0.0f, seconds));
    t->setUpdate(tw::UpdateType::Fixed, isInBattle == 1);
    t->setTarget(key(source));
    return t;
}
} // namespace

void AudioManager::Init() {
    m_cacheObj = sceneObject();
    if (auto* go = m_cacheObj.get()) go->addComponent<engine::AudioListener>();
    m_cacheSources.clear();
    m_poolSources.clear();
    m_playPriority.clear();
}

// ---------------------------------------------------------------- volumes and ducking

void AudioManager::InitSoundPriority(int _priorityVolume, int _skillPriority, int _driveSkillPriority) {
    m_soundPriorityVolume = static_cast<float>(_priorityVolume) / 100.0f;
    m_soundSkillPriority = _skillPriority;
    m_soundDriveSkillPriority = _driveSkillPriority;
    m_orgMusicVolume = engine::Prefs::getFloat(MUSIC_VOLUME_KEY, 1.0f);
    m_orgVoiceVolume = engine::Prefs::getFloat(VOICE_VOLUME_KEY, 1.0f);
    m_orgSoundVolume = engine::Prefs::getFloat(SOUND_VOLUME_KEY, 1.0f);
}

void AudioManager::SetMusicVolume(float _volume) {
    m_orgMusicVolume = _volume;
    engine::Prefs::setFloat(MUSIC_VOLUME_KEY, _volume);
    engine::Prefs::save();
}

void AudioManager::SetVoiceVolume(float _volume) {
    m_orgVoiceVolume = _volume;
    engine::Prefs::setFloat(VOICE_VOLUME_KEY, _volume);
    engine::Prefs::save();
}

void AudioManager::SetSoundVolume(float _volume) {
    m_orgSoundVolume = _volume;
    engine::Prefs::setFloat(SOUND_VOLUME_KEY, _volume);
    engine::Prefs::save();
}

float AudioManager::GetVolumeByType(int _type) const {
    switch (_type) {
    case 1: return m_orgMusicVolume * 0.8f;
    case 2: return m_orgVoiceVolume;
    default: return m_orgSoundVolume;
    }
}

void AudioManager::SetSoundPriority() {
    int top = 100;
    for (const auto& [priority, sources] : m_cacheSources)
        if (priority < top && !sources.empty()) top = priority;
    for (const auto& [priority, sources] : m_cacheSources) {
        for (const auto& [raw, entry] : sources) {
            AudioSource* s = entry.source.get();
            if (!s) continue;
            const float volume = GetVolumeByType(entry.type);
            s->setVolume(priority > top ? m_soundPriorityVolume * volume : volume);
        }
    }
}

// ---------------------------------------------------------------- sources

AudioSource* AudioManager::NewSource() {
    engine::SceneObject* go = m_cacheObj.get();
    if (!go) go = sceneObject();
    return go ? go->addComponent<AudioSource>() : nullptr;
}

AudioSource* AudioManager::Get(int _priority) {
    (void)_priority;
    return GetFromPool();
}

AudioSource* AudioManager::GetFromPool() {
    while (!m_poolSources.empty()) {
        AudioSource* s = m_poolSources.back().get();
        m_poolSources.pop_back();
        if (s) return s; // destroyed sources are dropped
    }
    return NewSource();
}

void AudioManager::ReturnToPool(AudioSource* source) {
    if (!alive(source)) return;
    source->setVolume(1.0f);
    source->setPitch(1.0f);
    PushToPool(source);
}

void AudioManager::PushToPool(AudioSource* source) {
    for (const auto& r : m_poolSources)
        if (r.get() == source) return; // pooled once, so handed out once
    m_poolSources.emplace_back(source);
}

// ---------------------------------------------------------------- the registry

void AudioManager::AddSoundSource(int _priority, AudioSource* _source, int _type) {
    if (_priority <= 0 || GetVolumeByType(_type) <= 0 || !alive(_source)) return;
    m_cacheSources[_priority].insert_or_assign(_source, Entry{engine::Ref<AudioSource>(_source), _type});
}

void AudioManager::RemoveSoundSource(int _priority, AudioSource* _source) {
    auto it = m_cacheSources.find(_priority);
    if (it != m_cacheSources.end()) it->second.erase(_source);
}

void AudioManager::AddSkillSounds(bool _isSkill, const std::vector<AudioSource*>& _sources) {
    SourceMap& map = m_cacheSources[SkillSoundPriority(_isSkill)];
    for (AudioSource* s : _sources)
        if (alive(s)) map.insert_or_assign(s, Entry{engine::Ref<AudioSource>(s), SOUND_TYPE_EFFECT});
}

void AudioManager::RemoveSkillSounds(bool _isSkill, const std::vector<AudioSource*>& _sources) {
    auto it = m_cacheSources.find(SkillSoundPriority(_isSkill));
    if (it == m_cacheSources.end()) return;
    for (AudioSource* s : _sources) it->second.erase(s);
}

void AudioManager::Unregister(int _priority, AudioSource* _source) {
    if (_priority <= 0) return;
    RemoveSoundSource(_priority, _source);
    SetSoundPriority();
}

// ---------------------------------------------------------------- special effects

bool AudioManager::AddSpecialEffectSound(const std::string& _soundName, float _duration) {
    if (std::find(m_specialSoundList.begin(), m_specialSoundList.end(), _soundName) != m_specialSoundList.end())
        return false;
    m_specialSoundList.push_back(_soundName);
    engine::async::startRoutine(this, RemoveSpecialEffectSoundDelay(_soundName, _duration));
    return true;
}

engine::async::Routine AudioManager::RemoveSpecialEffectSoundDelay(std::string _soundName, float _delay) {
    co_await engine::async::WaitForSeconds{_delay};
    auto it = std::find(m_specialSoundList.begin(), m_specialSoundList.end(), _soundName);
    if (it != m_specialSoundList.end()) m_specialSoundList.erase(it);
}

// ---------------------------------------------------------------- playing

void AudioManager::EndScheduled(AudioSource* _source) {
    tw::TweenEngine::instance().kill(key(_source), false);
    m_playPriority.erase(_source);
}

void AudioManager::Play(AudioSource* _source, std::shared_ptr<engine::AudioClip> _clip, const AudioConfig& _config,
                        ActionDelegate _onFinished, int isInBattle, bool returnPool) {
    if (!alive(_source) || !_clip) {
        if (_onFinished) _onFinished();
        return;
    }
    // The source's earlier play ends here: its end never comes, and its
    // registration under another priority goes.
    auto earlier = m_playPriority.find(_source);
    if (earlier != m_playPriority.end() && earlier->second != _config.priority)
        RemoveSoundSource(earlier->second, _source);
    EndScheduled(_source);

    if (_config.priority >= 1) {
        AddSoundSource(_config.priority, _source, _config.type);
        SetSoundPriority();
        m_playPriority[_source] = _config.priority;
    }
    _source->setLoop(_config.isLoop);
    _source->setClip(_clip);
    if (_config.fadeInTime > 0) {
        _source->setVolume(0.0f);
        _source->play();
        tw::TweenEngine::instance().kill(key(_source), false);
        volumeTween(_source, _config.volume, _config.fadeInTime, isInBattle);
    } else {
        _source->setVolume(_config.volume);
        _source->play();
    }
    if (_config.isLoop) {
        if (_onFinished) _onFinished();
        return;
    }
    // The end: a fade to 0 that ends when the clip does. A fade longer than
    // the clip gives a negative delay, which starts the fade part-way.
    const float fadeOut = std::max(0.0f, _config.fadeOutTime);
    auto end = volumeTween(_source, 0.0f, fadeOut, isInBattle);
    end->setDelay(_clip->length() - fadeOut);
    engine::Ref<AudioSource> ref(_source);
    engine::Ref<AudioManager> self(this);
    const int priority = _config.priority;
    end->onComplete([ref, self, priority, returnPool, _onFinished] {
        AudioSource* s = ref.get();
        AudioManager* m = self.get();
        if (s && m) {
            s->stop();
            s->setClip(nullptr);
            m->m_playPriority.erase(s);
            m->Unregister(priority, s);
            if (returnPool) m->ReturnToPool(s);
        }
        if (_onFinished) _onFinished();
    });
}

void AudioManager::Stop(AudioSource* _source, float _fadeOutTime, int _priority, ActionDelegate _onFinished,
                        int isInBattle, bool returnPool) {
    if (!alive(_source)) {
        if (_onFinished) _onFinished();
        return;
    }
    // Whatever an earlier Play or Stop scheduled ends now.
    EndScheduled(_source);
    if (!_source->isPlaying()) {
        _source->stop(); // a paused source does not sound again later
        Unregister(_priority, _source);
        if (_onFinished) _onFinished();
        return;
    }
    if (_fadeOutTime <= 0) {
        _source->stop();
        _source->setClip(nullptr);
        Unregister(_priority, _source);
        if (_onFinished) _onFinished();
        return;
    }
    auto fade = volumeTween(_source, 0.0f, _fadeOutTime, isInBattle);
    engine::Ref<AudioSource> ref(_source);
    engine::Ref<AudioManager> self(this);
    fade->onComplete([ref, self, _priority, returnPool, _onFinished] {
        AudioSource* s = ref.get();
        AudioManager* m = self.get();
        if (s && m) {
            s->stop();
            s->setClip(nullptr);
            m->Unregister(_priority, s);
            if (returnPool) m->PushToPool(s);
        }
        if (_onFinished) _onFinished();
    });
}

void AudioManager::Pause(AudioSource* _source) {
    if (alive(_source)) _source->pause();
}

void AudioManager::UnPause(AudioSource* _source) {
    if (alive(_source)) _source->unPause();
}

void AudioManager::DestroyAudio() {
    if (engine::SceneObject* go = m_cacheObj.get())
        for (AudioSource* s : go->getComponents<AudioSource>()) engine::destroy(s);
    m_cacheSources.clear();
    m_poolSources.clear();
    m_playPriority.clear();
}

// ---------------------------------------------------------------- inspection

std::vector<int> AudioManager::RegisteredPriorities() const {
    std::vector<int> out;
    for (const auto& [priority, sources] : m_cacheSources) out.push_back(priority);
    return out;
}

std::vector<std::pair<AudioSource*, int>> AudioManager::RegisteredSources(int _priority) const {
    std::vector<std::pair<AudioSource*, int>> out;
    auto it = m_cacheSources.find(_priority);
    if (it == m_cacheSources.end()) return out;
    for (const auto& [raw, entry] : it->second) out.emplace_back(entry.source.get(), entry.type);
    return out;
}

bool AudioManager::IsRegistered(int _priority, const AudioSource* _source) const {
    auto it = m_cacheSources.find(_priority);
    return it != m_cacheSources.end() && it->second.count(_source) != 0;
}

} // namespace Client::Library
