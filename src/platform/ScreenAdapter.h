#pragma once
// Screen adaptation: lowers the screen resolution of a display taller than
// the design height of the game quality (1600 pixels for Low, 1920
// otherwise) to that height, keeping the aspect ratio, and applies it. It
// holds the members the system settings and the boot use.
#include <glm/glm.hpp>

namespace Client::Library {

class ScreenAdapter {
public:
    enum class GameQuality : int { None = 0, Low = 1, High = 3 };

    static constexpr int __LOW_HEIGHT = 1600;
    static constexpr int __HIGH_HEIGHT = 1920;

    static int GetScaleWidth() { return m_scaleWidth; }
    static int GetScaleHeight() { return m_scaleHeight; }
    static int GetHeight(GameQuality _quality);
    // The stored quality of the system settings; a quality still None is
    // stored as Low first.
    static GameQuality GetMachineGameQuality();
    static void SetDesignContentScale(bool _force);
    // (width, height): whole numbers, the width's parity flipped.
    static glm::vec2 CalculateResolution(float _width, float _height, float _designHeight);

    // Forgets the captured and computed resolutions (tests).
    static void ResetForTests();

private:
    static inline int m_originalWidth = 0;
    static inline int m_originalHeight = 0;
    static inline int m_scaleWidth = 0;
    static inline int m_scaleHeight = 0;
};

} // namespace Client::Library
