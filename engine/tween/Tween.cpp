/*
 * Moves a playhead along a timeline of loops and turns each move into render() calls and
 * callbacks. advanceScaled() takes a time step, uses up the delay and calls moveTo(), which clamps
 * the position, runs startup() on the first reach, renders directly or through renderLoops(), and
 * then reports updates and completion. rewind(), complete() and a parent sequence go through the
 * same moveTo() with a mode of their choice. A callback may kill or move the tween, so m_killed
 * and m_moves are compared after callbacks before a move goes on.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenEngine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <typeinfo>

namespace engine::tween {

namespace {
// Step callbacks fired for one step at most (an endless tween with a tiny
// duration must not stall the frame).
constexpr long kMaxStepCallbacks = 1000;
} // namespace

Tween::Tween() = default;
Tween::~Tween() = default;

// ---- settings ----

Tween& Tween::setDelay(float seconds) {
    // Infinity and NaN become 0. A negative delay is kept, as advanceScaled() turns it into a head
    // start.
    m_delay = std::isfinite(seconds) ? seconds : 0.0f;
    markParentDirty();
    return *this;
}

Tween& Tween::setLoops(int loops) {
    // setLoops(-5) stores -1, the one mark for endless, and setLoops(0) plays once.
    m_loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    markParentDirty();
    return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
    m_loopType = type;
    return setLoops(loops);
}

Tween& Tween::setEase(Ease ease, float overshootOrAmplitude, float period) {
    m_ease = ease;
    m_easeParam1 = overshootOrAmplitude;
    m_easeParam2 = period;
    return *this;
}

Tween& Tween::setEase(EaseFunction function) {
    m_easeFunction = function ? std::make_shared<const EaseFunction>(std::move(function)) : nullptr;
    m_ease = Ease::Custom;
    return *this;
}

Tween& Tween::setTimeScale(float scale) {
    // Direction is held in m_backwards, so a negative scale has no meaning here and becomes 0, as
    // do infinity and NaN.
    m_timeScale = std::isfinite(scale) && scale > 0 ? scale : 0.0f;
    return *this;
}

Tween& Tween::setUpdate(UpdateType type, bool unscaledTime) {
    m_unscaled = unscaledTime;
    if (type != m_updateType) {
        m_updateType = type;
        TweenEngine::instance().relist(this);
    }
    return *this;
}

Tween& Tween::setUnscaledTime(bool unscaledTime) {
    m_unscaled = unscaledTime;
    return *this;
}

Tween& Tween::setAutoKill(bool autoKill) {
    m_autoKill = autoKill;
    return *this;
}

Tween& Tween::setTarget(const void* key) {
    m_target = key;
    // Drops the guard of an earlier target, which would otherwise still end the tween along with
    // an object it no longer belongs to.
    m_guarded = false;
    m_guardObject = nullptr;
    m_guard.reset();
    return *this;
}

Tween& Tween::setTarget(const engine::Object* object) {
    setTarget(static_cast<const void*>(object));
    if (object) {
        m_guard = object->weak_from_this();
        m_guardObject = object;
        // An object not owned by a shared pointer gives a weak pointer that is expired from the
        // start. It stays unguarded, or it would count as gone at once.
        m_guarded = !m_guard.expired();
    }
    return *this;
}

void Tween::setCallback(CallbackSlot slot, TweenCallback callback) {
    if (!callback) {
        // Clearing a slot does not create the block, which is allocated with the first callback
        // set.
        if (m_callbacks) m_callbacks.get()->*slot = nullptr;
        return;
    }
    if (!m_callbacks) m_callbacks = std::make_unique<Callbacks>();
    m_callbacks.get()->*slot = std::make_shared<const TweenCallback>(std::move(callback));
}

Tween& Tween::onStart(TweenCallback callback) {
    setCallback(&Callbacks::start, std::move(callback));
    return *this;
}
Tween& Tween::onUpdate(TweenCallback callback) {
    setCallback(&Callbacks::update, std::move(callback));
    return *this;
}
Tween& Tween::onStepComplete(TweenCallback callback) {
    setCallback(&Callbacks::stepComplete, std::move(callback));
    return *this;
}
Tween& Tween::onComplete(TweenCallback callback) {
    setCallback(&Callbacks::complete, std::move(callback));
    return *this;
}
Tween& Tween::onKill(TweenCallback callback) {
    setCallback(&Callbacks::kill, std::move(callback));
    return *this;
}

// ---- state ----

float Tween::duration(bool includeLoops) const {
    double d = loopDuration();
    if (!includeLoops) return static_cast<float>(d);
    int loops = effectiveLoops();
    // Three loops of 2 s give 6; -1 stands for endless, so callers must test for it before using
    // the value as a length.
    return loops < 0 ? -1.0f : static_cast<float>(d * loops);
}

int Tween::completedLoops() const {
    double d = loopDuration();
    int loops = effectiveLoops();
    // A loop without length cannot be divided by, so only m_complete tells whether the loops are
    // done.
    if (d <= 0) return m_complete ? std::max(loops, 1) : 0;
    if (loops >= 0 && m_position >= d * loops) return loops;
    double q = std::floor(m_position / d);
    // An endless tween with a tiny loop can pass the range of int, and converting such a double
    // would be undefined.
    return q > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(q);
}

float Tween::elapsed(bool includeLoops) const {
    if (includeLoops) return static_cast<float>(m_position);
    double d = loopDuration();
    if (d <= 0) return 0.0f;
    int loops = effectiveLoops();
    // At the very end the formula below would give 0, as 6 - floor(6 / 2) * 2 does, so the full
    // loop length is returned.
    if (loops >= 0 && m_position >= d * loops) return static_cast<float>(d);
    return static_cast<float>(m_position - std::floor(m_position / d) * d);
}

// ---- controls ----

namespace {
// Keeps a tween alive while a control runs its callbacks.
std::shared_ptr<Tween> keepAlive(Tween* t) {
    try {
        // Throws for a tween that no shared pointer owns; the control then runs without the extra
        // reference.
        return t->shared_from_this();
    } catch (const std::bad_weak_ptr&) {
        return nullptr;
    }
}
} // namespace

void Tween::play() {
    if (m_killed || m_parent) return;
    if (!m_backwards && m_complete) return;
    // A finished tween without length also sits at position 0, so m_complete is what tells that it
    // can still play back.
    if (m_backwards && m_position <= 0 && !m_complete) return;
    m_playing = true;
    TweenEngine::instance().ensureAttached();
}

void Tween::pause() { m_playing = false; }

void Tween::togglePause() {
    if (m_playing) pause();
    else play();
}

void Tween::playForward() {
    if (m_killed || m_parent) return;
    m_backwards = false;
    play();
}

void Tween::playBackwards() {
    if (m_killed || m_parent) return;
    m_backwards = true;
    play();
}

void Tween::rewind(bool includeDelay) {
    if (m_killed || m_parent) return;
    auto keep = keepAlive(this);
    // Position -1 means before the start. Tweens with a length clamp it to 0, while one without
    // length needs it to show its start. Before startup() there is nothing to put back.
    if (m_startupDone) moveTo(-1.0, Mode::Silent);
    if (m_killed) return;
    m_position = 0;
    m_complete = false;
    m_playing = false;
    m_backwards = false;
    // Lets the next move to 0 render, where moveTo() would otherwise return for an unchanged
    // position.
    m_nothingShown = true;
    m_started = false;
    if (includeDelay) {
        m_delayDone = false;
        m_delayElapsed = 0;
    }
}

void Tween::restart(bool includeDelay) {
    if (m_killed || m_parent) return;
    auto keep = keepAlive(this);
    rewind(includeDelay);
    if (m_killed) return;
    m_playing = true;
    TweenEngine::instance().ensureAttached();
}

void Tween::complete(bool withCallbacks) {
    // An endless tween has no end to jump to, and a nested one is moved by its sequence.
    if (m_killed || m_parent || effectiveLoops() < 0) return;
    auto keep = keepAlive(this);
    m_delayDone = true;
    m_delayElapsed = std::max(0.0f, m_delay);
    double total = loopDuration() * effectiveLoops();
    if (!moveTo(std::max(0.0, total), withCallbacks ? Mode::JumpWithCallbacks : Mode::Jump)) return;
    // A callback may have rewound or restarted the tween, which clears m_complete; it must then
    // neither stop nor be killed here.
    if (m_complete) {
        m_playing = false;
        if (m_autoKill) killNow(true);
    }
}

void Tween::kill(bool complete) {
    if (m_killed) return;
    auto keep = keepAlive(this);
    // With auto-kill on, completing already kills the tween. killNow() below then returns at once,
    // so onKill fires a single time.
    if (complete && !m_parent) this->complete(true);
    killNow(true);
}

void Tween::killNow(bool fireCallback) {
    if (m_killed) return;
    // Set before callbacks run, so a kill() from inside onKill returns at once.
    m_killed = true;
    m_playing = false;
    TweenEngine::instance().noteKilled();
    killChildren(fireCallback);
    if (fireCallback) fire(&Callbacks::kill, "onKill");
}

// ---- the timeline ----

void Tween::fireIfSet(CallbackSlot slot, const char* what) {
    // Needs m_callbacks to exist, as it is dereferenced without a test.
    if (m_callbacks.get()->*slot) fireNow(m_callbacks.get()->*slot, what);
}

void Tween::fireNow(std::shared_ptr<const TweenCallback> callback, const char* what) {
    invoke(*callback, what); // the local reference keeps it alive if it is replaced meanwhile
}

void Tween::invoke(const TweenCallback& callback, const char* what) {
    if (!callback) return;
    TweenEngine& engine = TweenEngine::instance();
    ++engine.m_callbackDepth;
    // An exception stops here and is logged, so a failing callback does not break off the move
    // that fired it, and the depth counter is brought down again.
    try {
        callback();
    } catch (const std::exception& e) {
        Log::exception(typeNameOf(typeid(e)), e.what(), std::string("  at tween ") + what);
    } catch (...) {
        Log::exception(std::current_exception());
    }
    --engine.m_callbackDepth;
}

float Tween::customEaseAt(double time, double duration) const {
    auto keep = m_easeFunction; // the curve may replace itself
    return evaluateEase(m_ease, keep.get(), static_cast<float>(time), static_cast<float>(duration), m_easeParam1,
                        m_easeParam2);
}

void Tween::markParentDirty() {
    if (m_parent) m_parent->markDirty();
}

// The order matters: the raw object pointer may be followed only while the weak pointer has not
// expired.
bool Tween::targetGoneSlow() const { return m_guard.expired() || m_guardObject->isDestroyed(); }

// Splits a move at loop boundaries. With 2 s restart loops, going from 1.5 to 6.5 renders loop 0
// from 1.5 to 2, fires onStepComplete three times, jumps to 0 and renders loop 3 from 0 to 0.5.
// The loops in between are not rendered.
void Tween::renderLoops(double f0, double f1, double d, int loops, Mode mode, bool inclusiveStart, std::uint32_t move) {
    auto interrupted = [&] { return m_killed || m_moves != move; };
    const double total = loops < 0 ? std::numeric_limits<double>::infinity() : d * loops;
    auto loopOf = [&](double f, long& loop, double& local) {
        // The exact end belongs to the last loop: with three loops of 2 s, position 6 is loop 2 at
        // 2, not loop 3 at 0.
        if (f >= total) {
            loop = loops - 1;
            local = d;
            return;
        }
        double q = std::floor(f / d);
        loop = static_cast<long>(q);
        local = std::clamp(f - q * d, 0.0, d);
    };
    const bool yoyo = m_loopType == LoopType::Yoyo;
    // Odd yoyo loops are mirrored: in a 2 s loop, 0.5 into loop 1 is shown at 1.5.
    auto at = [&](long loop, double local) { return yoyo && (loop & 1) ? d - local : local; };
    long l0, l1;
    double p0, p1;
    loopOf(f0, l0, p0);
    loopOf(f1, l1, p1);
    if (l0 == l1) {
        render(static_cast<int>(l1), at(l0, p0), at(l1, p1), mode, inclusiveStart);
    } else if (f1 > f0) {
        // Finish this loop, then enter the last one at its start.
        render(static_cast<int>(l0), at(l0, p0), at(l0, d), mode, inclusiveStart);
        if (interrupted()) return;
        if (firesSteps(mode)) {
            for (long k = 0, n = std::min(l1 - l0, kMaxStepCallbacks); k < n; ++k) {
                fire(&Callbacks::stepComplete, "onStepComplete");
                if (interrupted()) return;
            }
        }
        // Restart loops have to get from the end back to 0, which is done silently. Neighbouring
        // yoyo loops meet at the same point and need no jump.
        const double from = at(l0, d), start = at(l1, 0);
        if (from != start) {
            render(static_cast<int>(l1), from, start, Mode::Silent, false);
            if (interrupted()) return;
        }
        // After a jump the new start has not been played yet, so a sequence callback at exactly 0
        // must fire. Without a jump the render before it already covered that point.
        render(static_cast<int>(l1), start, at(l1, p1), mode, from != start);
    } else {
        // Back to this loop's start, then into the earlier loop from its end.
        render(static_cast<int>(l0), at(l0, p0), at(l0, 0), mode, false);
        if (interrupted()) return;
        // Going back from 2.5 to 1.5 in 2 s restart loops renders loop 1 from 0.5 to 0, jumps
        // silently to 2 and renders loop 0 from 2 to 1.5. onStepComplete does not fire on the way
        // back.
        const double from = at(l0, 0), end = at(l1, d);
        if (from != end) {
            render(static_cast<int>(l1), from, end, Mode::Silent, false);
            if (interrupted()) return;
        }
        render(static_cast<int>(l1), end, at(l1, p1), mode, false);
    }
}

// Renders nothing. `move` is the caller's m_moves value; if it has changed after onStepComplete,
// that callback moved the tween, and onComplete is left out. The result says only whether the
// tween still lives.
bool Tween::reachedEnd(std::uint32_t move) {
    m_complete = true;
    fire(&Callbacks::stepComplete, "onStepComplete");
    if (m_killed || m_moves != move) return !m_killed;
    fire(&Callbacks::complete, "onComplete");
    return !m_killed;
}

// Returns false only when the tween is killed; true does not promise that `position` was reached,
// since a callback may have moved it elsewhere.
bool Tween::moveTo(double position, Mode mode) {
    if (m_killed) return false;
    if (targetGone()) {
        killNow(true);
        return false;
    }
    const bool before = position < 0;
    if (!m_startupDone) {
        if (before) return true; // never reached: nothing to show
        // Runs ahead of onStart, so what that callback changes comes after the tween's own setup.
        startup();
        m_startupDone = true;
    }
    // Each move takes a new number. A moveTo() made inside a callback raises it, and the outer
    // move then stops instead of carrying on from an outdated position.
    const std::uint32_t move = ++m_moves;
    auto interrupted = [&] { return m_killed || m_moves != move; };

    if (!m_started && !before && mode == Mode::Update) {
        m_started = true;
        fire(&Callbacks::start, "onStart");
        if (interrupted()) return !m_killed;
    }

    const double d = loopDuration();
    const int loops = effectiveLoops();
    const bool nothingShown = m_nothingShown;
    m_nothingShown = false;

    if (d <= 0) {
        // No length: timeline position -1 is the start, 0 the end.
        const bool end = !before;
        if (end == m_complete && !nothingShown) {
            if (before) m_nothingShown = true;
            return true;
        }
        m_position = 0;
        // All loops of a tween without length fall on one instant, so just the last is rendered:
        // index 2 for three loops, 0 for an endless one.
        render(std::max(loops, 1) - 1, m_complete ? 0.0 : -1.0, end ? 0.0 : -1.0, mode, nothingShown);
        if (interrupted()) return !m_killed;
    } else {
        const double total = loops < 0 ? std::numeric_limits<double>::infinity() : d * loops;
        const double f1 = std::min(std::max(position, 0.0), total);
        const double f0 = m_position;
        if (f1 == f0 && !nothingShown) {
            if (before) m_nothingShown = true;
            return true;
        }
        // Stored before rendering, so callbacks that ask for the elapsed time or start another
        // move see the new position.
        m_position = f1;
        if (loops == 1) render(0, f0, f1, mode, nothingShown); // one loop forwards: no loop arithmetic
        else renderLoops(f0, f1, d, loops, mode, nothingShown, move);
        if (interrupted()) return !m_killed;
    }

    if (before) m_nothingShown = true;
    if (mode != Mode::Silent) {
        fire(&Callbacks::update, "onUpdate");
        if (interrupted()) return !m_killed;
    }
    const bool atEnd = !before && loops >= 0 && (d <= 0 || m_position >= d * loops);
    // renderLoops() reports the loops passed on the way; the end of the last one is reported here,
    // once per arrival. Moving off the end clears m_complete, so it can be reported again.
    if (atEnd && !m_complete) {
        m_complete = true;
        if (firesSteps(mode)) {
            fire(&Callbacks::stepComplete, "onStepComplete");
            if (interrupted()) return !m_killed;
        }
        if (mode != Mode::Silent) fire(&Callbacks::complete, "onComplete");
    } else if (!atEnd) {
        m_complete = false;
    }
    return !m_killed;
}

double Tween::snapToLoopEnd(double full) const {
    const double d = loopDuration();
    if (d <= 0) return full;
    // Added frame times miss a loop end by rounding. With 2 s loops, 3.9999999 becomes 4 if the
    // gap is within endTolerance(4), and 3.5 stays as it is.
    const double boundary = std::round(full / d) * d;
    return std::fabs(full - boundary) <= endTolerance(boundary) ? boundary : full;
}

void Tween::advanceScaled(double dt) {
    if (!m_backwards) {
        if (!m_delayDone) {
            if (m_delay > 0) {
                m_delayElapsed += dt;
                if (m_delayElapsed < m_delay - endTolerance(m_delay)) return;
                // The part of the step beyond the delay is played: 1.2 s gathered against a delay
                // of 1 s moves the tween by 0.2 s.
                dt = std::max(0.0, m_delayElapsed - m_delay);
                m_delayElapsed = m_delay;
            } else {
                // A delay of -0.5 s and a step of 0.1 s move the tween by 0.6 s on its first step.
                dt -= m_delay; // a negative delay is a head start
            }
            m_delayDone = true;
        }
        if (!moveTo(snapToLoopEnd(m_position + dt), Mode::Update)) return;
        // Both flags are read again, as a callback may have turned the tween round or rewound it.
        if (m_complete && !m_backwards) {
            m_playing = false;
            if (m_autoKill) killNow(true);
        }
    } else {
        if (!moveTo(snapToLoopEnd(m_position - dt), Mode::Update)) return;
        // Back at the start the tween only stops; auto-kill belongs to the forward end.
        if (m_backwards && m_position <= 0 && !m_complete) m_playing = false;
    }
}

// Derived classes drop their own state and call this, as Sequence does. A new setting needs a line
// here, or the next use of the object would inherit its old value.
void Tween::resetForReuse() {
    m_position = 0;
    m_delayElapsed = 0;
    m_delay = 0;
    m_timeScale = 1;
    m_loops = 1;
    m_loopType = LoopType::Restart;
    m_ease = kDefaultEase;
    m_updateType = UpdateType::Normal;
    m_playing = true;
    m_killed = false;
    m_complete = false;
    m_backwards = false;
    m_delayDone = false;
    m_startupDone = false;
    m_started = false;
    m_nothingShown = true;
    m_unscaled = false;
    m_autoKill = true;
    m_guarded = false;
    m_listed = -1;
    m_inLists = 0;
    m_easeParam1 = kDefaultEaseParam;
    m_easeParam2 = kDefaultEaseParam;
    m_target = nullptr;
    m_guardObject = nullptr;
    m_guard.reset();
    m_parent = nullptr;
    m_callbacks.reset();
    m_easeFunction.reset();
}

} // namespace engine::tween
