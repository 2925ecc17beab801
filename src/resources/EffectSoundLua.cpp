/*
 * Offers the effect's four settings and PlayAudioClilp to Lua; the play decision, the registration
 * state and the enable and disable steps are not offered by this binding.
 */
#include "resources/EffectSound.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::EffectSound;
VESK_LUA_BINDINGS(bindEffectSound) {
    lua.bindClass<EffectSound>("Client.Library.EffectSound")
        .base<engine::Component>()
        .field("isSkillSound", &EffectSound::isSkillSound)
        .field("soundSpecialKey", &EffectSound::soundSpecialKey)
        .field("soundSpecialOffset", &EffectSound::soundSpecialOffset)
        .field("sources", &EffectSound::sources)
        .method("PlayAudioClilp", &EffectSound::PlayAudioClilp);
}
} // namespace
