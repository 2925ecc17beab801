#include "script/TweenUtilsSequences.h"

#include "script/TweenUtils.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/tween/TweenEngine.h"

#include <stdexcept>

namespace Client::Library {

namespace {

using engine::tween::TweenEngine;

// Never destroyed: the engine's clear signal refers to it.
struct Registry {
    TweenUtilsSequences::SequenceTable table;
    Registry() {
        TweenEngine::instance().cleared().subscribe([this] { table.clear(); });
    }
};

Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}

template <typename P>
const P& required(const P& p, const char* what) {
    if (!p) throw std::invalid_argument(std::string(what) + ": the tween is absent");
    return p;
}

} // namespace

// ---- the registry ----

std::shared_ptr<TweenUtilsSequences::Sequence> TweenUtilsSequences::CreateSequence(const std::string& _sequenceName) {
    if (auto s = GetSequence(_sequenceName)) return s;
    auto s = TweenEngine::instance().sequence();
    registry().table[_sequenceName] = s;
    return s;
}

std::shared_ptr<TweenUtilsSequences::Sequence> TweenUtilsSequences::GetSequence(const std::string& _sequenceName) {
    auto& table = registry().table;
    auto it = table.find(_sequenceName);
    if (it == table.end()) return nullptr;
    if (!it->second || !it->second->isActive()) {
        table.erase(it); // killed: finished for good
        return nullptr;
    }
    return it->second;
}

void TweenUtilsSequences::Remove(const std::string& _sequenceName) { registry().table.erase(_sequenceName); }

void TweenUtilsSequences::AddTweener(const std::string& _sequenceName, const std::shared_ptr<Tween>& _tweener) {
    if (auto s = GetSequence(_sequenceName)) s->append(_tweener);
}

void TweenUtilsSequences::InsertTweener(const std::string& _sequenceName, const std::shared_ptr<Tween>& _tweener) {
    if (auto s = GetSequence(_sequenceName)) s->insert(0.3f, _tweener);
}

void TweenUtilsSequences::Play(const std::string& _sequenceName, bool _reverse, ActionDelegate _onFinish) {
    auto s = GetSequence(_sequenceName);
    if (!s) return;
    if (_onFinish) s->appendCallback(std::move(_onFinish));
    if (_reverse) s->playBackwards();
    else s->playForward();
}

const TweenUtilsSequences::SequenceTable& TweenUtilsSequences::Sequences() { return registry().table; }

// ---- controls ----

std::shared_ptr<TweenUtilsSequences::Tween> TweenUtilsSequences::DoPlay(const std::shared_ptr<Tween>& tween) {
    required(tween, "DoPlay")->play();
    return tween;
}

std::shared_ptr<TweenUtilsSequences::Sequence> TweenUtilsSequences::DoPlay(const std::shared_ptr<Sequence>& sequence) {
    required(sequence, "DoPlay")->play();
    return sequence;
}

void TweenUtilsSequences::DoPause(const std::shared_ptr<Sequence>& sequence) { required(sequence, "DoPause")->pause(); }

void TweenUtilsSequences::DoKill(const std::shared_ptr<Sequence>& sequence, bool _complete) {
    required(sequence, "DoKill")->kill(_complete);
}

void TweenUtilsSequences::DoKill(const std::shared_ptr<Tween>& tween, bool _complete) {
    required(tween, "DoKill")->kill(_complete);
}

void TweenUtilsSequences::DoKill(engine::Transform* transform, bool _complete) {
    if (transform && !transform->isDestroyed()) TweenEngine::instance().kill(transform, _complete);
}

void TweenUtilsSequences::DoDelay(const std::shared_ptr<Tween>& tween, float delay) {
    required(tween, "DoDelay")->setDelay(delay);
}

std::shared_ptr<TweenUtilsSequences::Tween> TweenUtilsSequences::OnUpdateAction(const std::shared_ptr<Tween>& tween,
                                                                                TweenCallback action) {
    required(tween, "OnUpdateAction")->onUpdate(std::move(action));
    return tween;
}

std::shared_ptr<TweenUtilsSequences::Tween> TweenUtilsSequences::OnCompleteAction(const std::shared_ptr<Tween>& tween,
                                                                                  TweenCallback action) {
    required(tween, "OnCompleteAction")->onComplete(std::move(action));
    return tween;
}

void TweenUtilsSequences::PlayTweenAnimations(engine::SceneObject* obj) {
    if (!obj) throw std::invalid_argument("PlayTweenAnimations: the scene object is absent");
    for (auto* anim : obj->getComponentsInChildren<engine::tween::TweenAnimation>(false)) anim->restartFromStart();
}

void TweenUtilsSequences::StopAllTweener() { TweenEngine::instance().rewindAll(true); }

} // namespace Client::Library
