#pragma once
// Sequence: tweens, callbacks and intervals laid out on one timeline and
// played as one tween. A tween added to a sequence leaves the engine's own
// list: the sequence plays it (its delay shifts its slot; its time scale,
// phase, auto-kill and target no longer apply; endless loops count as one).
// Nested tweens read their start values when the sequence first reaches
// them. Callback steps fire when the playhead passes them, in either
// direction; a jump by complete() fires them only withCallbacks. Yoyo loops
// play the whole timeline backwards; incremental loops play like restart
// loops. Sequences are linear unless given an ease, which then shapes the
// whole timeline.
//
// A tween that is killed, already in a sequence, or the sequence itself or
// one that contains it, is refused with a warning. Steps may be added at any
// time, also while the sequence plays; a step behind the playhead is not
// played until the next loop or restart.
#include "engine/tween/Tween.h"
#include "engine/tween/TweenEngine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::tween {

class Sequence : public Tween {
public:
    explicit Sequence(TweenEngine::Token);
    ~Sequence() override;

    // At the end of the sequence.
    Sequence& append(const std::shared_ptr<Tween>& tween);
    // At the start of the step added last.
    Sequence& join(const std::shared_ptr<Tween>& tween);
    // At `position` seconds from the start.
    Sequence& insert(float position, const std::shared_ptr<Tween>& tween);
    // At the start, everything else moved later by its length.
    Sequence& prepend(const std::shared_ptr<Tween>& tween);
    Sequence& appendInterval(float seconds);
    Sequence& prependInterval(float seconds);
    Sequence& appendCallback(TweenCallback callback);
    Sequence& insertCallback(float position, TweenCallback callback);

    // Steps held: tweens and callbacks.
    int stepCount() const { return static_cast<int>(m_items.size()); }

    // A nested step changed its length or delay.
    void markDirty();

protected:
    double loopDuration() const override;
    void render(int loop, double from, double to, Mode mode, bool inclusiveStart) override;
    bool isSequence() const override { return true; }
    void killChildren(bool withCallbacks) override;
    void resetForReuse() override;

private:
    struct Item {
        std::shared_ptr<Tween> tween;            // null for a callback step
        std::shared_ptr<TweenCallback> callback; // shared: a callback may add steps
        double position = 0;                     // slot, before the tween's own delay
    };
    bool accepts(const std::shared_ptr<Tween>& tween) const;
    void add(const std::shared_ptr<Tween>& tween, double position);
    void addCallback(TweenCallback callback, double position);
    // Files the item added last into the timeline index (or marks it stale).
    void place();
    void shiftAll(double by);
    double slotStart(const Item& item) const;
    double endOf(const Item& item) const;
    void refresh() const;

    std::vector<Item> m_items;
    // The timeline index, by slot start (ties in the order added): item
    // indices, slot starts, ends, and the largest end so far, so that a pass
    // visits only the steps it can touch.
    mutable std::vector<std::uint32_t> m_order;
    mutable std::vector<double> m_starts;
    mutable std::vector<double> m_ends;
    mutable std::vector<double> m_maxEnds;
    double m_intervalEnd = 0;
    double m_lastPosition = 0;
    mutable double m_length = 0;
    mutable bool m_dirty = false;
    bool m_rendering = false;
};

} // namespace engine::tween
