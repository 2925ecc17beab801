/*
 * Counts numbers over time by tweening a value that belongs to no object and handing each step to
 * a callback. The integer counter keeps its running value in shared storage, while the float
 * counter keeps none and only passes values on. Script callbacks go through Guard, so a failing
 * one does not stop the count.
 */
#include "script/TweenUtilsCount.h"

#include "script/TweenUtilsSequences.h"

namespace Client::Library {

namespace tw = engine::tween;

TweenUtilsCount::IntTween TweenUtilsCount::IntValueChange(int _start, int _end, float _duration,
                                                          ActionIntDelegate _onUpdate, ActionDelegate _onFinish) {
    // On the heap because both closures outlive this call and must see the same number.
    auto tmp = std::make_shared<int>(_start);
    auto tween = tw::TweenEngine::instance().to<int>([tmp] { return *tmp; },
                                                     [tmp, onUpdate = std::move(_onUpdate)](const int& x) {
                                                         if (onUpdate) TweenUtilsMotion::Guard([&] { onUpdate(x); });
                                                         *tmp = x;
                                                     },
                                                     _end, _duration);
    tween->onComplete(TweenUtilsMotion::GuardedCall(std::move(_onFinish)));
    return tween;
}

// The explicit template argument is essential: without it overload resolution would prefer this
// non-template function, which would then call itself without end.
TweenUtilsCount::IntTween TweenUtilsCount::IntValueChangeWithOwner(int _start, int _end, float _duration,
                                                                   ActionIntDelegate _onUpdate,
                                                                   ActionDelegate _onFinish, engine::Component* owner) {
    return IntValueChangeWithOwner<engine::Component>(_start, _end, _duration, std::move(_onUpdate),
                                                      std::move(_onFinish), owner);
}

TweenUtilsCount::SequencePtr TweenUtilsCount::DoNumber(float _start, float _end, float _dur, progressDelegate _onLoop,
                                                       progressDelegate _onFinished) {
    auto seq = tw::TweenEngine::instance().sequence();
    auto counter = tw::TweenEngine::instance().to<float>([_start] { return _start; },
                                                         [onLoop = std::move(_onLoop)](const float& v) {
                                                             if (onLoop) TweenUtilsMotion::Guard([&] { onLoop(v); });
                                                         },
                                                         _end, _dur);
    // The captured _end is passed on instead of the last tweened value, so no rounding shows in
    // the final number.
    counter->onComplete([onFinished = std::move(_onFinished), _end] {
        if (onFinished) TweenUtilsMotion::Guard([&] { onFinished(_end); });
    });
    seq->append(counter);
    return TweenUtilsSequences::DoPlay(seq);
}

} // namespace Client::Library
