#pragma once
// A fresh tween engine per test on the manual clock.
#include "engine/tween/Tweens.h"
#include "support/engine/EngineFixture.h"

#include <string>
#include <vector>

namespace tween_test {

class TweenTest : public vesk::testing::EngineTest {
protected:
    TweenTest() { engine::tween::TweenEngine::instance().reset(); }
    ~TweenTest() override { engine::tween::TweenEngine::instance().reset(); }

    // Frames of a quarter second (exact in binary) unless told.
    void ticks(int n, double dt = 0.25) { EngineTest::ticks(n, dt); }

    engine::tween::TweenEngine& engine() { return engine::tween::TweenEngine::instance(); }

    // A float tween over m_value.
    std::shared_ptr<engine::tween::ValueTween<float>> floatTo(float end, float duration) {
        return engine::tween::to<float>([this] { return m_value; }, [this](float v) { m_value = v; }, end, duration);
    }
    std::shared_ptr<engine::tween::ValueTween<float>> linearTo(float end, float duration) {
        auto t = floatTo(end, duration);
        t->setEase(engine::tween::Ease::Linear);
        return t;
    }
    // Records the callbacks of a tween into m_events under a prefix.
    void record(engine::tween::Tween& t, const std::string& p) {
        t.onStart([this, p] { m_events.push_back(p + "start"); });
        t.onStepComplete([this, p] { m_events.push_back(p + "step"); });
        t.onComplete([this, p] { m_events.push_back(p + "complete"); });
        t.onKill([this, p] { m_events.push_back(p + "kill"); });
    }
    int count(const std::string& e) const {
        int n = 0;
        for (auto& x : m_events) n += x == e;
        return n;
    }

    float m_value = 0;
    std::vector<std::string> m_events;
};

} // namespace tween_test
