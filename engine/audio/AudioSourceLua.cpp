/*
 * Binds AudioSource to Lua through its own accessors and methods, so scripts meet the same clamps
 * and play rules as C++. isPlaying is bound without a setter.
 */
#include "engine/audio/AudioSource.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineAudio) {
    using namespace engine;
    // PlayOneShot is bound in two forms because a member pointer carries no default arguments; the
    // form with just a clip lets C++ fill in the scale of 1.
    lua.bindClass<AudioSource>("Engine.AudioSource")
        .base<Component>()
        .property("clip", &AudioSource::clip, &AudioSource::setClip)
        .property("volume", &AudioSource::volume, &AudioSource::setVolume)
        .property("pitch", &AudioSource::pitch, &AudioSource::setPitch)
        .property("loop", &AudioSource::loop, &AudioSource::setLoop)
        .property("time", &AudioSource::time, &AudioSource::setTime)
        .property("isPlaying", &AudioSource::isPlaying)
        .method("Play", &AudioSource::play)
        .method("Stop", &AudioSource::stop)
        .method("Pause", &AudioSource::pause)
        .method("UnPause", &AudioSource::unPause)
        .method("PlayOneShot", [](AudioSource& s, std::shared_ptr<AudioClip> c) { s.playOneShot(std::move(c)); })
        .method("PlayOneShot",
                [](AudioSource& s, std::shared_ptr<AudioClip> c, float scale) { s.playOneShot(std::move(c), scale); });
}
} // namespace
