#pragma once
// TweenUtils: the named-sequence registry and the controls of single tweens,
// sequences, transforms and scene objects, over the engine's tween engine.
//
// The registry is one table of sequences by name for the whole program. An
// entry whose sequence has been killed is dropped when it is looked up, and
// the table is emptied when the tween engine is cleared (a game restart), so
// a name never hands back a dead sequence. Main thread only.
#include "core/Delegates.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

namespace Client::Library {

class TweenUtilsSequences {
public:
    using Tween = engine::tween::Tween;
    using Sequence = engine::tween::Sequence;
    using TweenCallback = engine::tween::TweenCallback;
    using SequenceTable = std::unordered_map<std::string, std::shared_ptr<Sequence>>;

    // ---- the registry ----
    // The sequence registered under the name; a new empty one (engine
    // defaults) when the name is free.
    static std::shared_ptr<Sequence> CreateSequence(const std::string& _sequenceName);
    // The registered sequence, or null.
    static std::shared_ptr<Sequence> GetSequence(const std::string& _sequenceName);
    // Drops the entry; the sequence itself is left as it is.
    static void Remove(const std::string& _sequenceName);
    // Appends the tween to the named sequence (nothing without one).
    static void AddTweener(const std::string& _sequenceName, const std::shared_ptr<Tween>& _tweener);
    // Inserts the tween into the named sequence at 0.3 seconds.
    static void InsertTweener(const std::string& _sequenceName, const std::shared_ptr<Tween>& _tweener);
    // Plays the named sequence forwards or backwards; a given callback is
    // appended as a last step first.
    static void Play(const std::string& _sequenceName, bool _reverse = false, ActionDelegate _onFinish = nullptr);
    // The table as it stands (killed entries not yet looked up included).
    static const SequenceTable& Sequences();

    // ---- controls ----
    static std::shared_ptr<Tween> DoPlay(const std::shared_ptr<Tween>& tween);
    static std::shared_ptr<Sequence> DoPlay(const std::shared_ptr<Sequence>& sequence);
    static void DoPause(const std::shared_ptr<Sequence>& sequence);
    // Kills it; with _complete it is first brought to its end, its completion callbacks running.
    static void DoKill(const std::shared_ptr<Sequence>& sequence, bool _complete = false);
    static void DoKill(const std::shared_ptr<Tween>& tween, bool _complete = false);
    // Kills every tween whose target is the transform (a destroyed or absent one: nothing).
    static void DoKill(engine::Transform* transform, bool _complete = false);
    static void DoDelay(const std::shared_ptr<Tween>& tween, float delay);
    // Replace the tween's update / completion callback; return the tween.
    static std::shared_ptr<Tween> OnUpdateAction(const std::shared_ptr<Tween>& tween, TweenCallback action);
    static std::shared_ptr<Tween> OnCompleteAction(const std::shared_ptr<Tween>& tween, TweenCallback action);
    // Restarts from their start values the authored tween animations of the
    // object and its active descendants.
    static void PlayTweenAnimations(engine::SceneObject* obj);
    // Rewinds every tween and sequence to its start (delays included), paused there.
    static void StopAllTweener();
};

} // namespace Client::Library
