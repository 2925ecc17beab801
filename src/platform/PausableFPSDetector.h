#pragma once
namespace Client::Library {

// Average frame rate over the frames it is told about, leaving out slow motion.
class PausableFPSDetector {
public:
    void Update();
    // -1 before any counted frame.
    float FPS() const { return accSec == 0 ? -1.0f : static_cast<float>(frame) / accSec; }
    float AccSec() const { return accSec; }
    void Clear() {
        frame = 0;
        accSec = 0;
    }

    int frame = 0;
    float accSec = 0;
};

} // namespace Client::Library
