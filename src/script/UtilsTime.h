#pragma once
// Time helpers of Utils.
namespace Client::Library {

class UtilsTime {
public:
    // damp times the game's frame time (InternalTime::deltaTime), clamped to 0..1.
    static float AlphaBydeltaTime(float damp);
    // Sets the game time scale (through InternalTime) and the fixed step to the normal fixed step
    // times scale, so a scale of 1 brings the normal step back.
    static void SetTimeScale(float scale);
};

} // namespace Client::Library
