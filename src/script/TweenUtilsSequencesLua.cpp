#include "script/TweenUtils.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/lua/Lua.h"

namespace {
using Client::Library::ActionDelegate;
using Client::Library::TweenUtils;
using engine::tween::Sequence;
using engine::tween::Tween;
using engine::tween::TweenCallback;
using TweenPtr = std::shared_ptr<Tween>;
using SeqPtr = std::shared_ptr<Sequence>;

VESK_LUA_BINDINGS(bindTweenUtilsSequences) {
    auto doPlay = [](TweenPtr t) { return TweenUtils::DoPlay(t); };
    auto doPause = [](SeqPtr s) { TweenUtils::DoPause(s); };
    auto doKill = [](TweenPtr t, bool complete) { TweenUtils::DoKill(t, complete); };
    auto doKillTransform = [](engine::Transform* t, bool complete) { TweenUtils::DoKill(t, complete); };
    auto doDelay = [](TweenPtr t, float delay) { TweenUtils::DoDelay(t, delay); };
    auto onUpdate = [](TweenPtr t, TweenCallback f) { return TweenUtils::OnUpdateAction(t, std::move(f)); };
    auto onComplete = [](TweenPtr t, TweenCallback f) { return TweenUtils::OnCompleteAction(t, std::move(f)); };
    auto playAnimations = [](engine::SceneObject* obj) { TweenUtils::PlayTweenAnimations(obj); };
    lua.bindClass<TweenUtils>("Client.Library.TweenUtils")
        .staticFunction("CreateSequence", &TweenUtils::CreateSequence)
        .staticFunction("GetSequence", &TweenUtils::GetSequence)
        .staticFunction("Remove", &TweenUtils::Remove)
        .staticFunction("AddTweener", &TweenUtils::AddTweener)
        .staticFunction("InsertTweener", &TweenUtils::InsertTweener)
        .staticFunction("Play", [](const std::string& name) { TweenUtils::Play(name); })
        .staticFunction("Play", [](const std::string& name, bool reverse) { TweenUtils::Play(name, reverse); })
        .staticFunction("Play", [](const std::string& name, bool reverse,
                                   ActionDelegate onFinish) { TweenUtils::Play(name, reverse, std::move(onFinish)); })
        .staticFunction("DoPlay", doPlay)
        .staticFunction("DoPause", doPause)
        .staticFunction("DoKill", [](TweenPtr t) { TweenUtils::DoKill(t); })
        .staticFunction("DoKill", doKill)
        .staticFunction("DoKill", [](engine::Transform* t) { TweenUtils::DoKill(t); })
        .staticFunction("DoKill", doKillTransform)
        .staticFunction("DoDelay", doDelay)
        .staticFunction("OnUpdateAction", onUpdate)
        .staticFunction("OnCompleteAction", onComplete)
        .staticFunction("PlayTweenAnimations", playAnimations)
        .staticFunction("StopAllTweener", &TweenUtils::StopAllTweener);
    // The controls as methods of their first argument.
    lua.extension("DoPlay", doPlay)
        .extension("DoPause", doPause)
        .extension("DoKill", [](TweenPtr t) { TweenUtils::DoKill(t); })
        .extension("DoKill", doKill)
        .extension("DoKill", [](engine::Transform* t) { TweenUtils::DoKill(t); })
        .extension("DoKill", doKillTransform)
        .extension("DoDelay", doDelay)
        .extension("OnUpdateAction", onUpdate)
        .extension("OnCompleteAction", onComplete)
        .extension("PlayTweenAnimations", playAnimations);
}
} // namespace
