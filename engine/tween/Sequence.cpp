/*
 * Keeps steps in the order they were added and plays them through a second index sorted by slot
 * start. Building calls extend that index when the new step sorts last and otherwise mark it
 * stale, and the next loopDuration() outside a pass rebuilds it. render() maps the playhead's move
 * onto the index and hands the tweens it touches a position relative to their own slot start
 * through moveTo(). A nested tween reports a changed length or delay through markDirty(), which
 * passes it on to the enclosing sequences.
 */
#include "engine/tween/Sequence.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine::tween {

Sequence::Sequence(TweenEngine::Token) { m_ease = Ease::Linear; }

// The tweens are shared and may outlive the sequence, so their raw back pointers are cleared here.
Sequence::~Sequence() {
    for (auto& it : m_items)
        if (it.tween && it.tween->m_parent == this) it.tween->m_parent = nullptr;
}

// ---- building ----

bool Sequence::accepts(const std::shared_ptr<Tween>& tween) const {
    if (m_killed || !tween) return false;
    if (tween->m_killed || tween->m_parent) {
        Log::warning("Sequence: a tween that is killed or already in a sequence cannot be added");
        return false;
    }
    // Walks from this sequence up through its parents. With A inside B, A.append(B) meets B on the
    // second step and is refused, since a cycle would make duration and rendering recurse without
    // end.
    for (const Tween* s = this; s; s = s->m_parent) {
        if (s == tween.get()) {
            Log::warning("Sequence: a sequence cannot contain itself");
            return false;
        }
    }
    return true;
}

// Callers check accepts() first. Once m_parent is set, play(), restart() and complete() on the
// tween return at once, so the sequence alone moves it.
void Sequence::add(const std::shared_ptr<Tween>& tween, double position) {
    tween->m_parent = this;
    tween->m_listed = -1; // the engine drops its entry
    tween->m_playing = false;
    m_items.push_back({tween, nullptr, position});
    m_lastPosition = position;
    place();
}

void Sequence::addCallback(TweenCallback callback, double position) {
    m_items.push_back({nullptr, std::make_shared<TweenCallback>(std::move(callback)), position});
    m_lastPosition = position;
    place();
}

// Cheap path for steps added in time order. After starts 0, 1 and 2, a step at 2 is pushed on the
// end, while one at 1.5 only sets the dirty flag. During a pass the arrays are being walked, so a
// new step waits for a later refresh().
void Sequence::place() {
    if (!m_dirty && !m_rendering) {
        const auto index = static_cast<std::uint32_t>(m_items.size() - 1);
        const Item& it = m_items[index];
        const double s = slotStart(it), e = endOf(it);
        if (m_starts.empty() || s >= m_starts.back()) {
            m_order.push_back(index);
            m_starts.push_back(s);
            m_ends.push_back(e);
            m_maxEnds.push_back(m_maxEnds.empty() ? e : std::max(m_maxEnds.back(), e));
            m_length = std::max(m_length, e);
        } else {
            m_dirty = true;
        }
    } else {
        m_dirty = true;
    }
    markParentDirty();
}

Sequence& Sequence::append(const std::shared_ptr<Tween>& tween) {
    // The end is that of the longest step or interval, not of the step added last: after steps
    // covering 0..3 and 1..2 the new one lands at 3.
    if (accepts(tween)) add(tween, loopDuration());
    return *this;
}

Sequence& Sequence::join(const std::shared_ptr<Tween>& tween) {
    if (accepts(tween)) add(tween, m_lastPosition);
    return *this;
}

Sequence& Sequence::insert(float position, const std::shared_ptr<Tween>& tween) {
    if (accepts(tween)) add(tween, std::isfinite(position) ? position : 0.0);
    return *this;
}

Sequence& Sequence::prepend(const std::shared_ptr<Tween>& tween) {
    if (!accepts(tween)) return *this;
    double full = tween->duration(true);
    if (tween->m_loops < 0) full = tween->duration(false); // endless counts once inside a sequence
    // A tween of 2 s with a delay of 0.5 s moves the rest 2.5 s later; a negative delay adds
    // nothing to the shift.
    shiftAll(std::max(0.0, static_cast<double>(tween->m_delay)) + std::max(0.0, full));
    add(tween, 0);
    return *this;
}

Sequence& Sequence::appendInterval(float seconds) {
    if (m_killed || !std::isfinite(seconds)) return *this;
    double start = loopDuration();
    // An interval is no item. It lives on only as a time the timeline must reach, which refresh()
    // takes into the length again.
    m_intervalEnd = start + std::max(0.0f, seconds);
    m_lastPosition = start;
    m_length = std::max(m_length, m_intervalEnd);
    markParentDirty();
    return *this;
}

Sequence& Sequence::prependInterval(float seconds) {
    if (m_killed || !std::isfinite(seconds) || seconds <= 0) return *this;
    shiftAll(seconds);
    // Without an earlier interval shiftAll() leaves m_intervalEnd at 0, so the new interval has to
    // set it to count in an otherwise empty sequence.
    m_intervalEnd = std::max(m_intervalEnd, static_cast<double>(seconds));
    m_lastPosition = 0;
    return *this;
}

Sequence& Sequence::appendCallback(TweenCallback callback) {
    if (!m_killed) addCallback(std::move(callback), loopDuration());
    return *this;
}

Sequence& Sequence::insertCallback(float position, TweenCallback callback) {
    if (!m_killed) addCallback(std::move(callback), std::isfinite(position) ? std::max(0.0f, position) : 0.0);
    return *this;
}

void Sequence::shiftAll(double by) {
    for (auto& it : m_items) it.position += by;
    if (m_intervalEnd > 0) m_intervalEnd += by;
    m_lastPosition += by;
    markDirty();
}

void Sequence::markDirty() {
    // Each enclosing sequence caches its own length and index, so the change has to travel up to
    // the outermost one.
    m_dirty = true;
    markParentDirty();
}

// ---- the timeline ----

double Sequence::slotStart(const Item& item) const {
    // A tween at position 2 with a delay of 0.5 s starts at 2.5, and with a delay of -0.5 s at
    // 1.5.
    return item.tween ? item.position + item.tween->m_delay : item.position;
}

double Sequence::endOf(const Item& item) const {
    return item.tween ? slotStart(item) + std::max(0.0f, item.tween->duration(true)) : item.position;
}

void Sequence::refresh() const {
    double length = std::max(0.0, m_intervalEnd);
    for (const auto& it : m_items) length = std::max(length, endOf(it));
    m_length = length;
    if (m_rendering) return; // the index is rebuilt after the pass (stays dirty)
    const std::size_t n = m_items.size();
    m_order.resize(n);
    std::iota(m_order.begin(), m_order.end(), 0u);
    std::stable_sort(m_order.begin(), m_order.end(), [this](std::uint32_t a, std::uint32_t b) {
        return slotStart(m_items[a]) < slotStart(m_items[b]);
    });
    m_starts.resize(n);
    m_ends.resize(n);
    m_maxEnds.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Item& it = m_items[m_order[k]];
        m_starts[k] = slotStart(it);
        m_ends[k] = endOf(it);
        // Ends 5, 2 and 3 become 5, 5 and 5. The running maximum is never decreasing, which lets
        // render() search it by halves although the plain ends are unordered.
        m_maxEnds[k] = k ? std::max(m_maxEnds[k - 1], m_ends[k]) : m_ends[k];
    }
    m_dirty = false;
}

double Sequence::loopDuration() const {
    if (m_dirty) refresh();
    return m_length;
}

void Sequence::render(int, double from, double to, Mode mode, bool inclusiveStart) {
    const double d = loopDuration();
    // The ease bends the playhead itself, so a curve that overshoots can put `to` below `from`
    // while time runs forwards; the backward branch then handles that pass.
    if (m_ease != Ease::Linear && d > 0) {
        from = d * easeAt(from, d);
        to = d * easeAt(to, d);
    }
    const bool steps = firesSteps(mode);
    // Puts back the former value instead of false, so a render entered again from a callback
    // leaves the outer pass marked, also on an early return.
    struct Rendering {
        bool& flag;
        bool old;
        explicit Rendering(bool& f) : flag(f), old(f) { flag = true; }
        ~Rendering() { flag = old; }
    } rendering(m_rendering);
    // While rendering the index stays as it is (steps added by callbacks
    // wait for the next pass); items are reached by index, as callbacks may
    // add to m_items.
    if (to >= from) {
        // Steps that start after `to` cannot be reached; steps before the
        // first whose running largest end reaches `from` are all behind.
        const std::size_t kEnd = static_cast<std::size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), to) -
                                                          m_starts.begin());
        // With running ends 1, 3, 3 and 6, a pass from 2 begins at index 1. An inclusive start has
        // nothing behind it and begins at 0.
        const std::size_t k0 = inclusiveStart
                                   ? 0
                                   : static_cast<std::size_t>(
                                         std::lower_bound(m_maxEnds.begin(), m_maxEnds.begin() + kEnd, from) -
                                         m_maxEnds.begin());
        for (std::size_t k = k0; k < kEnd; ++k) {
            if (m_killed) return;
            const Item& it = m_items[m_order[k]];
            const double s = m_starts[k];
            if (!it.tween) {
                // A callback exactly at `from` belongs to the pass that landed on it, so it is
                // left out unless the start itself is still to be shown.
                if (steps && (s > from || (inclusiveStart && s == from))) {
                    // The callback may grow m_items and move its storage, so the pointer is copied
                    // and `it` is not touched after the call.
                    auto cb = it.callback;
                    invoke(*cb, "sequence callback");
                }
                continue;
            }
            if (it.tween->m_killed || (m_ends[k] < from && !inclusiveStart)) continue;
            auto child = it.tween;
            child->moveTo(to - s, mode);
        }
    } else {
        const std::size_t kHi = static_cast<std::size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), from) -
                                                         m_starts.begin());
        // Later steps are taken back first, so where two steps write the same value the earlier
        // one writes last.
        for (std::size_t k = kHi; k-- > 0;) {
            if (m_killed) return;
            if (m_maxEnds[k] < to) break; // everything earlier ended before `to`
            const Item& it = m_items[m_order[k]];
            const double s = m_starts[k];
            if (!it.tween) {
                if (steps && s < from && s >= to) {
                    auto cb = it.callback;
                    invoke(*cb, "sequence callback");
                }
                continue;
            }
            if (it.tween->m_killed || m_ends[k] < to) continue;
            auto child = it.tween;
            // Landing on a step's start puts it before its start.
            child->moveTo(to - s <= 0 ? -1.0 : to - s, mode);
        }
    }
}

// killNow() calls this before firing its own callback, so the children's onKill runs ahead of the
// sequence's.
void Sequence::killChildren(bool withCallbacks) {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        auto t = m_items[i].tween;
        if (t && !t->m_killed) t->killNow(withCallbacks);
    }
}

void Sequence::resetForReuse() {
    for (auto& it : m_items)
        if (it.tween && it.tween->m_parent == this) it.tween->m_parent = nullptr;
    m_items.clear();
    m_order.clear();
    m_starts.clear();
    m_ends.clear();
    m_maxEnds.clear();
    m_intervalEnd = 0;
    m_lastPosition = 0;
    m_length = 0;
    m_dirty = false;
    Tween::resetForReuse();
    // The base reset has just put kDefaultEase here, so the linear default must be set after it.
    m_ease = Ease::Linear;
}

} // namespace engine::tween
