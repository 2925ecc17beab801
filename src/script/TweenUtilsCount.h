#pragma once
// TweenUtils: counters for rolling numbers. The integer counters hand every
// step's value (start + (end - start) * eased progress in single precision,
// the nearest integer with halves to even) to a script callback, at every
// step whether or not it changed; the owner form stops silently once its
// owner is gone. DoNumber counts a float and hands the exact end value to
// its finish callback. Callbacks are guarded as in TweenUtilsMotion.
#include "core/Delegates.h"
#include "script/TweenUtilsMotion.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenEngine.h"
#include "engine/tween/ValueTween.h"

#include <memory>

namespace Client::Library {

class TweenUtilsCount {
public:
    using IntTween = std::shared_ptr<engine::tween::ValueTween<int>>;
    using SequencePtr = std::shared_ptr<engine::tween::Sequence>;

    static IntTween IntValueChange(int _start, int _end, float _duration, ActionIntDelegate _onUpdate,
                                   ActionDelegate _onFinish);
    // As IntValueChange; at the first step or completion at which the owner
    // is gone (never given, or destroyed) the counter kills itself without
    // calling anything.
    static IntTween IntValueChangeWithOwner(int _start, int _end, float _duration, ActionIntDelegate _onUpdate,
                                            ActionDelegate _onFinish, engine::Component* owner);
    template <typename T>
    static IntTween IntValueChangeWithOwner(int _start, int _end, float _duration, ActionIntDelegate _onUpdate,
                                            ActionDelegate _onFinish, T* owner);
    // A float from _start to _end handed to _onLoop at every step, inside a
    // sequence that is played and returned; _onFinished receives exactly _end.
    static SequencePtr DoNumber(float _start, float _end, float _dur, progressDelegate _onLoop,
                                progressDelegate _onFinished);
};

template <typename T>
TweenUtilsCount::IntTween TweenUtilsCount::IntValueChangeWithOwner(int _start, int _end, float _duration,
                                                                   ActionIntDelegate _onUpdate,
                                                                   ActionDelegate _onFinish, T* owner) {
    struct Counter {
        int tmp;
        engine::Ref<T> owner;
        std::weak_ptr<engine::tween::Tween> tweener;
        bool gone() const { return !owner; }
        void stop() const {
            if (auto t = tweener.lock()) t->kill(false);
        }
    };
    auto c = std::make_shared<Counter>(Counter{_start, owner ? engine::Ref<T>(owner) : engine::Ref<T>(), {}});
    auto tween = engine::tween::TweenEngine::instance().to<int>([c] { return c->tmp; },
                                                                [c, onUpdate = std::move(_onUpdate)](const int& x) {
                                                                    bool stopped = false;
                                                                    TweenUtilsMotion::Guard([&] {
                                                                        if (c->gone()) {
                                                                            stopped = true;
                                                                            c->stop();
                                                                            return;
                                                                        }
                                                                        if (onUpdate) onUpdate(x);
                                                                    });
                                                                    if (!stopped) c->tmp = x;
                                                                },
                                                                _end, _duration);
    c->tweener = tween;
    tween->onComplete([c, onFinish = std::move(_onFinish)] {
        TweenUtilsMotion::Guard([&] {
            if (c->gone()) c->stop();
            else if (onFinish) onFinish();
        });
    });
    return tween;
}

} // namespace Client::Library
