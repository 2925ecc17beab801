#pragma once
// The tween engine: makes tweens and sequences, advances them from the frame
// loop and answers operations on all tweens or on those of one target.
//
// It hooks itself into the current engine::Runtime on first use: tweens of
// UpdateType::Normal advance after the update (Time::deltaTime(), or the
// unscaled delta), Late after the late update, Fixed after every fixed step
// (the fixed step length); Manual ones only through manualUpdate(). A
// timeline position within a float's rounding of a loop's end (a relative
// 2^-23, at least a nanosecond) counts as that end, so that neither a sum
// of frame steps nor a float length leaves a tween one frame short. A tween
// made during a frame is advanced by the pass of its phase that follows,
// within the same frame when that pass is still to come. Tweens made by a
// callback during a pass wait for the next pass.
//
// New tweens take the defaults (play at once, killed on completion, out-quad
// for value tweens, linear for sequences, restart loops, Normal phase,
// scaled time). By-target operations see the tweens the engine holds at top
// level (not those inside a sequence), in creation order. Killed tweens that
// nobody else holds go back to a pool and are reused; clear() kills every
// tween without callbacks and empties the pools, and the engine keeps
// running. Main thread only.
#include "engine/core/Signal.h"
#include "engine/tween/Tween.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {
class Object;
class Runtime;
} // namespace engine

namespace engine::tween {

template <typename T>
class ValueTween;
template <typename T>
struct TweenTraits;

struct TweenDefaults {
    bool autoPlay = true;
    bool autoKill = true;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    UpdateType updateType = UpdateType::Normal;
    bool unscaledTime = false;
};

class TweenEngine {
public:
    static TweenEngine& instance();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    // Only the engine makes tweens: their constructors take this token.
    class Token {
        Token() = default;
        friend class TweenEngine;
    };

    TweenDefaults& defaults() { return m_defaults; }

    // ---- making tweens ----
    // A tween of the value behind getter/setter towards `end` over `duration`
    // seconds; the start value is read when the tween first runs.
    template <typename T>
    std::shared_ptr<ValueTween<T>> to(std::type_identity_t<std::function<T()>> getter,
                                      std::type_identity_t<std::function<void(const T&)>> setter, const T& end,
                                      float duration);
    std::shared_ptr<Sequence> sequence();
    // Any tween class whose constructor takes (Token, args...), registered.
    template <typename X, typename... A>
    std::shared_ptr<X> create(A&&... args) {
        auto t = std::make_shared<X>(Token{}, std::forward<A>(args)...);
        adopt(t, -1);
        return t;
    }

    // ---- the frame loop ----
    void attach(Runtime& runtime);
    void ensureAttached();
    // Advances the tweens of one phase.
    void update(UpdateType type, float deltaTime, float unscaledDeltaTime);
    void manualUpdate(float deltaTime, float unscaledDeltaTime) {
        update(UpdateType::Manual, deltaTime, unscaledDeltaTime);
    }

    // ---- by target ----
    // Each returns the number of tweens it acted on.
    int kill(const void* target, bool complete = false);
    int complete(const void* target, bool withCallbacks = false);
    // True while a live tween (playing or paused) has the target.
    bool isTweening(const void* target) const;
    std::vector<std::shared_ptr<Tween>> tweensOf(const void* target) const;
    // Engine objects are keyed by their Object address (see Tween::setTarget).
    int kill(const engine::Object* target, bool complete = false) { return kill(key(target), complete); }
    int complete(const engine::Object* target, bool withCallbacks = false) {
        return complete(key(target), withCallbacks);
    }
    bool isTweening(const engine::Object* target) const { return isTweening(key(target)); }
    std::vector<std::shared_ptr<Tween>> tweensOf(const engine::Object* target) const { return tweensOf(key(target)); }

    // ---- all tweens ----
    int killAll(bool complete = false);
    int pauseAll();
    int playAll();
    int rewindAll(bool includeDelay = true);
    int restartAll(bool includeDelay = true);
    // Kills every tween (no callbacks) and empties the pools; settings and
    // the frame-loop hooks stay. Then emits cleared().
    void clear();
    // clear() and default settings again (tests, shutdown).
    void reset();
    Signal<>& cleared() { return m_cleared; }

    // Live tweens held at top level; objects waiting in the pools.
    int activeCount() const;
    int pooledCount() const;

private:
    friend class Tween;
    static const void* key(const engine::Object* o) { return o; }
    static constexpr int kLists = 4;
    static constexpr int kPoolKinds = 8;
    static constexpr std::size_t kPoolCapacity = 256;

    TweenEngine() = default;
    std::shared_ptr<Tween> fromPool(int kind);
    void adopt(const std::shared_ptr<Tween>& t, int poolKind);
    void relist(Tween* t);
    void noteKilled() { m_dirty = true; }
    void compact(bool recycle);
    std::vector<std::shared_ptr<Tween>> snapshot(const void* target, bool all) const;

    TweenDefaults m_defaults;
    std::array<std::vector<std::shared_ptr<Tween>>, kLists> m_lists;
    std::array<std::vector<std::shared_ptr<Tween>>, kPoolKinds> m_pools;
    std::uint64_t m_lastSerial = 0;
    std::uint64_t m_listsGrown = 0; // entries added to the lists
    int m_passDepth = 0;
    int m_callbackDepth = 0;
    bool m_dirty = false;
    bool m_recycleBlocked = false; // cleared during a pass: the next compaction pools nothing
    Runtime* m_runtime = nullptr;
    std::weak_ptr<int> m_attachToken;
    int m_hooks[3] = {0, 0, 0};
    Signal<> m_cleared;
};

// Shorthands for TweenEngine::instance().
template <typename T>
std::shared_ptr<ValueTween<T>> to(std::type_identity_t<std::function<T()>> getter,
                                  std::type_identity_t<std::function<void(const T&)>> setter, const T& end,
                                  float duration) {
    return TweenEngine::instance().to<T>(std::move(getter), std::move(setter), end, duration);
}
inline std::shared_ptr<Sequence> sequence() { return TweenEngine::instance().sequence(); }

} // namespace engine::tween
