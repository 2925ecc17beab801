#pragma once
// Slow motion shared by several requests: every SlowOne sets the game time
// scale to the slow factor (Utils.SetTimeScale, which also scales the fixed
// step), and normal speed comes back only when the last request lets go
// (StopOne) or on Clear. The time scale is global: the next SlowOne, release
// or Clear overwrites whatever else set it.
namespace Client::Library {

class SlowTime {
public:
    explicit SlowTime(float scale) : scale(scale) {}

    void SlowOne();
    // Does nothing while no request is active.
    void StopOne();
    void Clear();

    float Scale() const { return scale; }
    bool IsRunning() const { return scaleCnt > 0; }
    int ScaleCnt() const { return scaleCnt; }

private:
    int scaleCnt = 0;
    float scale;
};

} // namespace Client::Library
