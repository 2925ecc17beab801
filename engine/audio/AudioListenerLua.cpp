/*
 * Binds the listener's static volume and pause accessors for Lua, so a volume set by a script is
 * clamped as in C++.
 */
#include "engine/audio/AudioListener.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineAudioListener) {
    using namespace engine;
    lua.bindClass<AudioListener>("Engine.AudioListener")
        .base<Component>()
        .staticProperty("volume", &AudioListener::volume, &AudioListener::setVolume)
        .staticProperty("pause", &AudioListener::pause, &AudioListener::setPause);
}
} // namespace
