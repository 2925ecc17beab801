/*
 * Exposes Sequence to Lua as Engine.Sequence on top of the Tween binding. The building methods
 * forward to their C++ namesakes and hand back the same sequence, so a script can chain them;
 * StepCount returns a number instead.
 */
#include "engine/tween/Sequence.h"

#include "engine/lua/Lua.h"

namespace {
using engine::tween::Sequence;
using engine::tween::Tween;
using engine::tween::TweenCallback;
using SeqPtr = std::shared_ptr<Sequence>;
using TweenPtr = std::shared_ptr<Tween>;

VESK_LUA_BINDINGS(bindSequence) {
    // The comma operator drops the returned Sequence& and yields the shared pointer. A refused
    // tween therefore still gives the sequence back, and the chain goes on.
    lua.bindClass<Sequence>("Engine.Sequence")
        .base<Tween>()
        .method("Append", [](SeqPtr s, TweenPtr t) { return s->append(t), s; })
        .method("Join", [](SeqPtr s, TweenPtr t) { return s->join(t), s; })
        .method("Insert", [](SeqPtr s, float at, TweenPtr t) { return s->insert(at, t), s; })
        .method("Prepend", [](SeqPtr s, TweenPtr t) { return s->prepend(t), s; })
        .method("AppendInterval", [](SeqPtr s, float seconds) { return s->appendInterval(seconds), s; })
        .method("PrependInterval", [](SeqPtr s, float seconds) { return s->prependInterval(seconds), s; })
        .method("AppendCallback", [](SeqPtr s, TweenCallback f) { return s->appendCallback(std::move(f)), s; })
        .method("InsertCallback",
                [](SeqPtr s, float at, TweenCallback f) { return s->insertCallback(at, std::move(f)), s; })
        .method("StepCount", [](SeqPtr s) { return s->stepCount(); });
}
} // namespace
