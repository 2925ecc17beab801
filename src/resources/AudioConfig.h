#pragma once
// What one play of a sound asks for; the caller fills it for each
// AudioManager::Play (scripts set its fields one by one).
namespace Client::Library {

class AudioConfig {
public:
    // Target volume of the source (0..1).
    float volume = 1.0f;
    // The source loops; a looping sound never ends by itself.
    bool isLoop = false;
    // Seconds of the fade from 0 to volume; 0 or less: no fade-in.
    float fadeInTime = 0.0f;
    // Seconds of the fade to 0 at the end of a non-looping sound.
    float fadeOutTime = 0.0f;
    // Ducking priority; 1 is the highest; 0 or less: no part in ducking.
    int priority = 0;
    // Sound type: 1 music, 2 voice, any other value sound.
    int type = 0;
};

} // namespace Client::Library
