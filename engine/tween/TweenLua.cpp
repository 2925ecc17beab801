/*
 * Exposes the tween classes and their enumerations to Lua scripts. Controls, settings, callbacks
 * and queries shared by the tweens are bound once on Tween, while bindValueTween adds the calls
 * that depend on the value type and runs for six such types. The lambdas take the tween as a
 * shared_ptr, so it stays alive for the length of a call even when that call kills it. Settings
 * and play controls hand the same pointer back for chaining, whereas Restart, Rewind, Complete and
 * Kill return nothing and end the chain. Classes are bound base first: Tween, then the value
 * tweens, then the rotation, path and shake tweens.
 */
#include "engine/tween/Tween.h"

#include "engine/lua/Lua.h"
#include "engine/tween/MotionTweens.h"

namespace {
using namespace engine::tween;
using TweenPtr = std::shared_ptr<Tween>;

// Binds one ValueTween instantiation under the given Lua name. The lambdas return P rather than
// TweenPtr, so the static type stays ValueTween<V> along a chain of these calls; the methods bound
// on Tween return a TweenPtr instead.
template <typename V>
void bindValueTween(engine::lua::State& lua, const char* name) {
    using P = std::shared_ptr<ValueTween<V>>;
    // The result of bindClass depends on V, so the template keyword is needed for base<Tween> to
    // parse. From acts at once: with the value at 2 and the end at 10, From(false) writes 10 and
    // plays to 2, and From(true) writes 2 + 10 = 12 and plays to 2. from() also clears the
    // relative flag, so a SetRelative(true) made before From is dropped, while one made after it
    // turns the end into start + end when the tween starts.
    lua.bindClass<ValueTween<V>>(name)
        .template base<Tween>()
        .method("From", [](P t) { return t->from(false), t; })
        .method("From", [](P t, bool relative) { return t->from(relative), t; })
        .method("SetRelative", [](P t, bool relative) { return t->setRelative(relative), t; })
        .method("SetSnapping", [](P t, bool snapping) { return t->setSnapping(snapping), t; });
}

// The macro supplies the lua state that the body uses and passes on to bindValueTween.
VESK_LUA_BINDINGS(bindTween) {
    // Lambdas carry no default arguments, so an optional parameter becomes a second overload that
    // fills in the value. The short forms of Restart and Rewind include the delay, and those of
    // Duration and Elapsed include the loops. SetUpdate with just a phase passes the current
    // unscaledTime() back in, because setUpdate takes both settings and a fixed value would change
    // the tween's clock along with its phase. The numeric SetEase forms go through easeFromCode,
    // while a function is moved straight into the tween.
    lua.bindClass<Tween>("Engine.Tween")
        .enumeration<LoopType>("LoopType", {{"Restart", LoopType::Restart},
                                            {"Yoyo", LoopType::Yoyo},
                                            {"Incremental", LoopType::Incremental}})
        .method("Play", [](TweenPtr t) { return t->play(), t; })
        .method("Pause", [](TweenPtr t) { return t->pause(), t; })
        .method("TogglePause", [](TweenPtr t) { return t->togglePause(), t; })
        .method("PlayForward", [](TweenPtr t) { return t->playForward(), t; })
        .method("PlayBackwards", [](TweenPtr t) { return t->playBackwards(), t; })
        .method("Restart", [](TweenPtr t) { t->restart(true); })
        .method("Restart", [](TweenPtr t, bool includeDelay) { t->restart(includeDelay); })
        .method("Rewind", [](TweenPtr t) { t->rewind(true); })
        .method("Rewind", [](TweenPtr t, bool includeDelay) { t->rewind(includeDelay); })
        .method("Complete", [](TweenPtr t, bool withCallbacks) { t->complete(withCallbacks); })
        .method("Kill", [](TweenPtr t, bool complete) { t->kill(complete); })
        .method("SetDelay", [](TweenPtr t, float s) { return t->setDelay(s), t; })
        .method("SetLoops", [](TweenPtr t, int loops) { return t->setLoops(loops), t; })
        .method("SetLoops", [](TweenPtr t, int loops, LoopType type) { return t->setLoops(loops, type), t; })
        .method("SetEase", [](TweenPtr t, int code) { return t->setEase(easeFromCode(code)), t; })
        .method("SetEase", [](TweenPtr t, int code, float p1) { return t->setEase(easeFromCode(code), p1), t; })
        .method("SetEase",
                [](TweenPtr t, int code, float p1, float p2) { return t->setEase(easeFromCode(code), p1, p2), t; })
        .method("SetEase", [](TweenPtr t, EaseFunction f) { return t->setEase(std::move(f)), t; })
        .method("SetTimeScale", [](TweenPtr t, float s) { return t->setTimeScale(s), t; })
        .method("SetUpdate", [](TweenPtr t, UpdateType u) { return t->setUpdate(u, t->unscaledTime()), t; })
        .method("SetUpdate", [](TweenPtr t, UpdateType u, bool unscaled) { return t->setUpdate(u, unscaled), t; })
        .method("SetAutoKill", [](TweenPtr t, bool k) { return t->setAutoKill(k), t; })
        .method("OnStart", [](TweenPtr t, TweenCallback f) { return t->onStart(std::move(f)), t; })
        .method("OnUpdate", [](TweenPtr t, TweenCallback f) { return t->onUpdate(std::move(f)), t; })
        .method("OnStepComplete", [](TweenPtr t, TweenCallback f) { return t->onStepComplete(std::move(f)), t; })
        .method("OnComplete", [](TweenPtr t, TweenCallback f) { return t->onComplete(std::move(f)), t; })
        .method("OnKill", [](TweenPtr t, TweenCallback f) { return t->onKill(std::move(f)), t; })
        .method("IsActive", [](TweenPtr t) { return t->isActive(); })
        .method("IsPlaying", [](TweenPtr t) { return t->isPlaying(); })
        .method("IsComplete", [](TweenPtr t) { return t->isComplete(); })
        .method("IsBackwards", [](TweenPtr t) { return t->isBackwards(); })
        .method("Duration", [](TweenPtr t) { return t->duration(true); })
        .method("Duration", [](TweenPtr t, bool includeLoops) { return t->duration(includeLoops); })
        .method("Elapsed", [](TweenPtr t) { return t->elapsed(true); })
        .method("Elapsed", [](TweenPtr t, bool includeLoops) { return t->elapsed(includeLoops); })
        .method("CompletedLoops", [](TweenPtr t) { return t->completedLoops(); })
        .method("Delay", [](TweenPtr t) { return t->delay(); })
        .method("Loops", [](TweenPtr t) { return t->loops(); });
    // These are the phases SetUpdate accepts. The names are paired with the enumerators by hand,
    // so a new phase has no Lua name until it is added here.
    lua.enumeration<UpdateType>("Engine.UpdateType", {{"Normal", UpdateType::Normal},
                                                      {"Late", UpdateType::Late},
                                                      {"Fixed", UpdateType::Fixed},
                                                      {"Manual", UpdateType::Manual}});
    // This list is kept by hand too. SetEase takes its code as an int and not as an Ease, so
    // easeFromCode decides which ease a number selects.
    lua.enumeration<Ease>("Engine.Ease", {{"Unset", Ease::Unset},
                                          {"Linear", Ease::Linear},
                                          {"InSine", Ease::InSine},
                                          {"OutSine", Ease::OutSine},
                                          {"InOutSine", Ease::InOutSine},
                                          {"InQuad", Ease::InQuad},
                                          {"OutQuad", Ease::OutQuad},
                                          {"InOutQuad", Ease::InOutQuad},
                                          {"InCubic", Ease::InCubic},
                                          {"OutCubic", Ease::OutCubic},
                                          {"InOutCubic", Ease::InOutCubic},
                                          {"InQuart", Ease::InQuart},
                                          {"OutQuart", Ease::OutQuart},
                                          {"InOutQuart", Ease::InOutQuart},
                                          {"InQuint", Ease::InQuint},
                                          {"OutQuint", Ease::OutQuint},
                                          {"InOutQuint", Ease::InOutQuint},
                                          {"InExpo", Ease::InExpo},
                                          {"OutExpo", Ease::OutExpo},
                                          {"InOutExpo", Ease::InOutExpo},
                                          {"InCirc", Ease::InCirc},
                                          {"OutCirc", Ease::OutCirc},
                                          {"InOutCirc", Ease::InOutCirc},
                                          {"InElastic", Ease::InElastic},
                                          {"OutElastic", Ease::OutElastic},
                                          {"InOutElastic", Ease::InOutElastic},
                                          {"InBack", Ease::InBack},
                                          {"OutBack", Ease::OutBack},
                                          {"InOutBack", Ease::InOutBack},
                                          {"InBounce", Ease::InBounce},
                                          {"OutBounce", Ease::OutBounce},
                                          {"InOutBounce", Ease::InOutBounce},
                                          {"Flash", Ease::Flash},
                                          {"InFlash", Ease::InFlash},
                                          {"OutFlash", Ease::OutFlash},
                                          {"InOutFlash", Ease::InOutFlash},
                                          {"Zero", Ease::Zero},
                                          {"Custom", Ease::Custom}});
    // Snapping a float rounds halves away from zero, so 2.5 is written as 3.
    bindValueTween<float>(lua, "Engine.FloatTween");
    // Values are already rounded to integers while interpolating, so SetSnapping changes nothing
    // here.
    bindValueTween<int>(lua, "Engine.IntTween");
    // Vector tweens snap component by component.
    bindValueTween<glm::vec2>(lua, "Engine.Vector2Tween");
    bindValueTween<glm::vec3>(lua, "Engine.Vector3Tween");
    // Colours use this class as well, and snapping rounds their channels to whole numbers: an
    // alpha of 0.4 is written as 0.
    bindValueTween<glm::vec4>(lua, "Engine.Vector4Tween");
    // A relative end is the start rotation multiplied by the end, not a sum. SetSnapping leaves
    // quaternions as they are.
    bindValueTween<glm::quat>(lua, "Engine.QuaternionTween");
    // The base is the vec3 instantiation bound above, which is where From, SetRelative and
    // SetSnapping are declared; no methods are added here.
    lua.bindClass<RotationTween>("Engine.RotationTween").base<ValueTween<glm::vec3>>();
    // Path and shake tweens name Tween itself as their base, so the calls added by bindValueTween
    // are not part of their chain.
    lua.bindClass<PathTween>("Engine.PathTween").base<Tween>();
    lua.bindClass<ShakeTween>("Engine.ShakeTween").base<Tween>();
}
} // namespace
