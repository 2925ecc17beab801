#pragma once
#include "engine/core/Component.h"

namespace Client::Library {

// Settings of the on-screen frame-rate display.
class ShowFPS_OnGUI : public engine::Component {
public:
    float m_fpsMeasuringDelta = 2.0f;
    float m_timePassed = 0;
    int m_frameCount = 0;
    float m_fps = 0;

    void start() override { m_timePassed = 0; }
    // Draws the frame-rate text through the debug overlay; the headless
    // engine has no overlay, so this draws nothing.
    void OnGUI() {}
};

} // namespace Client::Library
