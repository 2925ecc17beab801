#pragma once
// Tween: anything the tween engine plays on a timeline, a value tween or a
// sequence. Holds the timing (delay, loops, time scale, direction), the
// ease, the callbacks, the target key and the playback state.
//
// Timeline. After its delay a tween runs loops() loops of duration(false)
// seconds each (-1: endless). Restart loops play every loop forwards, yoyo
// loops play the odd loops backwards (the curve too), incremental loops add
// the whole change once per finished loop. A loop count of 0 counts as 1.
//
// Delay. A positive delay waits that many seconds before the first loop
// (once, not per loop). A negative delay starts the tween that many seconds
// early: standalone it begins already |delay| seconds into its run at its
// first update, so it ends |delay| seconds sooner (a delay at or below
// -duration completes it at its first update); in a sequence its slot moves
// that much earlier, and a slot before the sequence's start begins part-way.
//
// Callbacks (each replaces an earlier one of its kind): onStart the first
// time the tween runs after its delay (again after a restart or rewind);
// onUpdate after every step that moved it; onStepComplete at the end of
// every loop; onComplete when the last loop ends (never for endless loops,
// never when playing backwards); onKill once when it is killed. An exception
// thrown by a callback is logged and the tween goes on; one thrown by a
// getter or setter kills the tween.
//
// Controls on a tween inside a sequence are ignored (the sequence plays it),
// except kill, after which the sequence skips it. A killed tween is finished
// for good; its handle stays valid and reads isActive() false.
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace engine {
class Object;
}

namespace engine::tween {

enum class LoopType { Restart = 0, Yoyo = 1, Incremental = 2 };
// Frame phase that advances a tween: after the update, after the late
// update, after each fixed step, or only TweenEngine::manualUpdate.
enum class UpdateType { Normal = 0, Late = 1, Fixed = 2, Manual = 3 };

using TweenCallback = std::function<void()>;

class Sequence;
class TweenEngine;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // ---- settings ----
    Tween& setDelay(float seconds);
    Tween& setLoops(int loops);
    Tween& setLoops(int loops, LoopType type);
    Tween& setEase(Ease ease, float overshootOrAmplitude = kDefaultEaseParam, float period = kDefaultEaseParam);
    // A custom curve; the ease becomes Custom.
    Tween& setEase(EaseFunction function);
    // Multiplies the frame time (negative counts as 0); ignored inside a sequence.
    Tween& setTimeScale(float scale);
    // Update phase, and whether the unscaled frame time drives it.
    Tween& setUpdate(UpdateType type, bool unscaledTime = false);
    Tween& setUnscaledTime(bool unscaledTime);
    // Killed when it completes (default from the engine's defaults).
    Tween& setAutoKill(bool autoKill);
    // The key the engine's by-target operations find it under (any stable address).
    Tween& setTarget(const void* key);
    // An engine object as key; the tween is also killed once the object is destroyed.
    Tween& setTarget(const engine::Object* object);

    Tween& onStart(TweenCallback callback);
    Tween& onUpdate(TweenCallback callback);
    Tween& onStepComplete(TweenCallback callback);
    Tween& onComplete(TweenCallback callback);
    Tween& onKill(TweenCallback callback);

    // ---- controls ----
    // Resumes in the current direction (no effect when complete or killed).
    void play();
    void pause();
    void togglePause();
    void playForward();
    void playBackwards();
    // Back to the start and playing forwards; with includeDelay the delay runs again.
    void restart(bool includeDelay = true);
    // Back to the start, paused there.
    void rewind(bool includeDelay = true);
    // Jumps to the end: onUpdate and onComplete run (of nested tweens too);
    // step callbacks and the callback steps of sequences only withCallbacks.
    // Endless tweens are left as they are.
    void complete(bool withCallbacks = false);
    // Kills the tween; with complete it is first completed with callbacks.
    void kill(bool complete = false);

    // ---- state ----
    bool isActive() const { return !m_killed; }
    bool isPlaying() const { return m_playing && !m_killed; }
    bool isComplete() const { return m_complete; }
    bool isBackwards() const { return m_backwards; }
    bool hasStarted() const { return m_started; }
    bool isNested() const { return m_parent != nullptr; }
    Sequence* parent() const { return m_parent; }

    float delay() const { return m_delay; }
    int loops() const { return m_loops; }
    LoopType loopType() const { return m_loopType; }
    Ease ease() const { return m_ease; }
    float timeScale() const { return m_timeScale; }
    UpdateType updateType() const { return m_updateType; }
    bool unscaledTime() const { return m_unscaled; }
    bool autoKill() const { return m_autoKill; }
    const void* target() const { return m_target; }

    // Seconds of one loop, or of all loops (-1 for endless loops).
    float duration(bool includeLoops = true) const;
    // Seconds played (delay excluded), within the current loop or in all.
    float elapsed(bool includeLoops = true) const;
    float elapsedDelay() const { return static_cast<float>(m_delayElapsed); }
    int completedLoops() const;

protected:
    Tween();

    enum class Mode : std::uint8_t {
        Update,            // playback: every callback
        Jump,              // complete(): updates and completions only
        JumpWithCallbacks, // complete(true): step callbacks too
        Silent,            // rewinds: values only
    };
    static bool firesSteps(Mode m) { return m == Mode::Update || m == Mode::JumpWithCallbacks; }

    // Seconds of one loop.
    virtual double loopDuration() const = 0;
    // Captures start values, the first time the tween is reached.
    virtual void startup() {}
    // Shows the tween at timeline position `to` of loop `loop`, coming from
    // `from` (both within one loop, direction already applied). inclusiveStart:
    // nothing was shown yet in this pass over the loop, so steps at `from` count.
    virtual void render(int loop, double from, double to, Mode mode, bool inclusiveStart) = 0;
    virtual bool isSequence() const { return false; }
    // Kills nested tweens (sequences).
    virtual void killChildren(bool withCallbacks) { (void)withCallbacks; }
    // Drops closures and state before the object goes back to a pool.
    virtual void resetForReuse();

    // Moves the timeline (delay excluded) to `position` seconds; negative
    // means "before the start" (used for nested tweens). Returns false once
    // killed.
    bool moveTo(double position, Mode mode);
    // The part of moveTo for more than one loop (m_position already set).
    void renderLoops(double f0, double f1, double d, int loops, Mode mode, bool inclusiveStart, std::uint32_t move);
    // One frame of playback at top level, of a tween that plays and is not
    // killed. The common step (a started, unguarded single loop playing
    // forwards after its delay) is done here; every other case in
    // advanceScaled (dt already scaled). Self: the tween's own class, when
    // the caller knows it, so that its render and length are called directly.
    template <typename Self = Tween>
    void advance(double dt) {
        dt *= m_timeScale;
        // (The caller has seen it playing and alive; m_started is set only
        // once the start values are read.)
        if (!m_backwards && m_delayDone && m_started && !m_nothingShown && !m_guarded && m_loops == 1) {
            const double position = m_position + dt;
            double d;
            if constexpr (std::is_same_v<Self, Tween>) d = loopDuration();
            else d = static_cast<Self*>(this)->Self::loopDuration();
            if (position >= 0 && d > 0) {
                // snapToLoopEnd(position) within the one loop: the nearer
                // boundary is the start below half the loop, else the end
                // (or a later one, which the loop's end stands for).
                double to;
                if (position + position < d) to = position <= endTolerance(0.0) ? 0.0 : position;
                else to = position >= d - endTolerance(d) ? d : position;
                if (!stepOneLoop<Self>(to, d)) return;
                if (m_complete && !m_backwards) {
                    m_playing = false;
                    if (m_autoKill) killNow(true);
                }
                return;
            }
        }
        advanceScaled(dt);
    }
    void advanceScaled(double dt);
    // Lengths are floats, so a position within a float's rounding of a
    // loop's end (or of the delay's) counts as that end: 0.3 s is a hair
    // over 18 frames of 1/60 s, and still ends on the 18th.
    static double endTolerance(double seconds) { return std::max(1e-9, std::fabs(seconds) * 0x1p-23); }
    double snapToLoopEnd(double full) const;

    // Runs a callback under the engine's error guard.
    static void invoke(const TweenCallback& callback, const char* what);
    // Eased fraction at `time` of `duration` seconds.
    float easeAt(double time, double duration) const {
        if (duration <= 0) return time < 0 ? 0.0f : 1.0f;
        if (m_ease == Ease::Custom && m_easeFunction) [[unlikely]]
            return customEaseAt(time, duration);
        return evaluateEase(m_ease, static_cast<float>(time / duration), m_easeParam1, m_easeParam2);
    }
    float customEaseAt(double time, double duration) const;
    int effectiveLoops() const { return m_loops < 0 && m_parent ? 1 : m_loops; } // nested endless loops count as 1
    void markParentDirty();
    bool targetGone() const { return m_guarded && targetGoneSlow(); }
    bool targetGoneSlow() const;
    // What moveTo(to, Mode::Update) does for a started, unguarded single
    // loop that has shown something, with 0 <= to <= d and a length d > 0.
    template <typename Self>
    [[gnu::always_inline]] bool stepOneLoop(double to, double d) {
        const std::uint32_t move = ++m_moves;
        const double f1 = to;
        const double f0 = m_position;
        if (f1 == f0) return true;
        m_position = f1;
        if constexpr (std::is_same_v<Self, Tween>) render(0, f0, f1, Mode::Update, false);
        else static_cast<Self*>(this)->Self::render(0, f0, f1, Mode::Update, false);
        if (m_killed || m_moves != move) return !m_killed;
        if (m_callbacks) [[unlikely]] {
            fireIfSet(&Callbacks::update, "onUpdate");
            if (m_killed || m_moves != move) return !m_killed;
        }
        const bool atEnd = m_position >= d;
        if (atEnd && !m_complete) return reachedEnd(move);
        if (!atEnd) m_complete = false;
        return true;
    }
    // The end of stepOneLoop once the end is reached.
    bool reachedEnd(std::uint32_t move);
    void killNow(bool fireCallback);

    friend class Sequence;
    friend class TweenEngine;

    // Callbacks and the custom curve live apart (most tweens have none) and
    // are shared, so one may replace itself while it runs.
    struct Callbacks {
        std::shared_ptr<const TweenCallback> start, update, stepComplete, complete, kill;
    };
    using CallbackSlot = std::shared_ptr<const TweenCallback> Callbacks::*;
    void setCallback(CallbackSlot slot, TweenCallback callback);
    void fire(CallbackSlot slot, const char* what) {
        if (m_callbacks) [[unlikely]]
            fireIfSet(slot, what);
    }
    void fireIfSet(CallbackSlot slot, const char* what);
    void fireNow(std::shared_ptr<const TweenCallback> callback, const char* what);

    // Read by every step: kept together at the front.
    double m_position = 0; // timeline position, all loops
    float m_timeScale = 1;
    int m_loops = 1;
    LoopType m_loopType = LoopType::Restart;
    Ease m_ease = kDefaultEase;
    float m_easeParam1 = kDefaultEaseParam;
    float m_easeParam2 = kDefaultEaseParam;
    std::uint32_t m_moves = 0; // bumped by every move; a callback that moves the tween ends the outer move
    UpdateType m_updateType = UpdateType::Normal;
    int m_poolKind = -1; // pool it may return to (-1: none); for pooled kinds, the exact class
    bool m_playing = true;
    bool m_killed = false;
    bool m_complete = false;
    bool m_backwards = false;
    bool m_delayDone = false;
    bool m_startupDone = false;
    bool m_started = false;
    bool m_nothingShown = true; // nothing shown since creation, rewind or restart
    bool m_unscaled = false;
    bool m_autoKill = true;
    bool m_guarded = false;
    std::int8_t m_listed = -1;  // the engine list it belongs to (-1: none)
    std::uint8_t m_inLists = 0; // lists holding an entry for it (some may be stale)
    std::unique_ptr<Callbacks> m_callbacks;
    // Read by delays, guards, sequences, and the by-target operations.
    double m_delayElapsed = 0;
    float m_delay = 0;
    const void* m_target = nullptr;
    const engine::Object* m_guardObject = nullptr;
    std::weak_ptr<const engine::Object> m_guard;
    Sequence* m_parent = nullptr;
    std::uint64_t m_serial = 0; // creation order
    std::shared_ptr<const EaseFunction> m_easeFunction;
};

} // namespace engine::tween
