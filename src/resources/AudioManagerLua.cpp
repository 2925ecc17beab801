#include "resources/AudioManager.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::AudioConfig;
using Client::Library::AudioManager;

VESK_LUA_BINDINGS(bindAudioManager) {
    using M = AudioManager;
    lua.bindClass<AudioConfig>("Client.Library.AudioConfig")
        .constructor<>()
        .field("volume", &AudioConfig::volume)
        .field("isLoop", &AudioConfig::isLoop)
        .field("fadeInTime", &AudioConfig::fadeInTime)
        .field("fadeOutTime", &AudioConfig::fadeOutTime)
        .field("priority", &AudioConfig::priority)
        .field("type", &AudioConfig::type);
    lua.bindClass<M>("Client.Library.AudioManager")
        .base<engine::Component>()
        .base<Client::Library::Base::IGameModule>()
        .staticProperty("Instance", [] { return M::Instance(); })
        .field("m_orgSoundVolume", &M::m_orgSoundVolume)
        .method("InitSoundPriority", &M::InitSoundPriority)
        .method("SetMusicVolume", &M::SetMusicVolume)
        .method("SetVoiceVolume", &M::SetVoiceVolume)
        .method("SetSoundVolume", &M::SetSoundVolume)
        .method("Get", &M::Get)
        .method("GetFromPool", &M::GetFromPool)
        .method("ReturnToPool", &M::ReturnToPool)
        .method("AddSoundSource", &M::AddSoundSource)
        .method("RemoveSoundSource", &M::RemoveSoundSource)
        .method("AddSkillSounds", &M::AddSkillSounds)
        .method("RemoveSkillSounds", &M::RemoveSkillSounds)
        .method("SetSoundPriority", &M::SetSoundPriority)
        .method("AddSpecialEffectSound", &M::AddSpecialEffectSound)
        .method("Play", &M::Play)
        .method("Stop", &M::Stop)
        .method("Pause", &M::Pause)
        .method("UnPause", &M::UnPause)
        .method("DestroyAudio", &M::DestroyAudio)
        .method("Initialize", &M::Initialize);
}
} // namespace
