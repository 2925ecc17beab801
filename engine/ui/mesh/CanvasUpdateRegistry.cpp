/*
 * Keeps a layout queue and a graphic queue in a single static registry and drains them in
 * performUpdate: layout, then clippers, then graphics. Starting a pass moves its queue into a
 * local list, and registrations made meanwhile go to a second list that becomes the queue when the
 * pass ends. Removal nulls entries, in the queue and in the list being worked on, instead of
 * erasing them, so stored positions and running loops stay valid. There is no locking.
 */
#include "engine/ui/mesh/CanvasUpdateRegistry.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <exception>
#include <typeinfo>
#include <unordered_map>

namespace engine::ui {

namespace {

// One queue: registration order, one entry per element. Removed entries
// become null and are dropped when the queue is next taken; each member's
// position is kept, so a removal costs the same however long the queue is.
struct Queue {
    using Positions = std::unordered_map<const CanvasElement*, std::size_t>;
    std::vector<CanvasElement*> items;
    // Maps each element to its index in items; a key is present exactly while that slot is
    // non-null.
    Positions members;
    // Registered while the pass runs: the next update's queue.
    std::vector<CanvasElement*> later;
    Positions laterMembers;
    bool running = false;

    static bool push(std::vector<CanvasElement*>& v, Positions& at, CanvasElement* e) {
        // emplace fails for an element already listed, which keeps its first position; v.size() is
        // the index the push_back below fills.
        if (!at.emplace(e, v.size()).second) return false;
        v.push_back(e);
        return true;
    }
    static void drop(std::vector<CanvasElement*>& v, Positions& at, const CanvasElement* e) {
        auto it = at.find(e);
        if (it == at.end()) return;
        v[it->second] = nullptr;
        at.erase(it);
    }
    bool add(CanvasElement* e) {
        if (!e) return false;
        return running ? push(later, laterMembers, e) : push(items, members, e);
    }
    void remove(const CanvasElement* e) {
        drop(items, members, e);
        drop(later, laterMembers, e);
    }
    bool contains(const CanvasElement* e) const { return members.count(e) || laterMembers.count(e); }
    // Counted from the maps because the vectors may hold nulls.
    int size() const { return static_cast<int>(members.size() + laterMembers.size()); }
    // Starts a pass: the live entries leave the queue.
    std::vector<CanvasElement*> take() {
        std::vector<CanvasElement*> out;
        out.reserve(members.size());
        for (CanvasElement* e : items)
            if (e) out.push_back(e);
        items.clear();
        members.clear();
        running = true;
        return out;
    }
    // Ends a pass: what registered meanwhile is the queue now.
    void finish() {
        running = false;
        // Pushing again recomputes the positions without the nulls: {A, null, B} in later puts B
        // at 1 instead of 2.
        for (CanvasElement* e : later)
            if (e) push(items, members, e);
        later.clear();
        laterMembers.clear();
    }
    void clear() {
        items.clear();
        members.clear();
        later.clear();
        laterMembers.clear();
        running = false;
    }
};

struct Registry {
    Queue layout;
    Queue graphic;
    // Elements of the pass in progress; removal nulls them here too.
    std::vector<CanvasElement*>* current = nullptr;
    std::vector<CanvasClipper*> clippers;
    int lastLayout = 0;
    int lastGraphic = 0;
    std::uint64_t updates = 0;
};

Registry& registry() {
    // Built on first use, so registering during static initialisation finds it ready.
    static Registry r;
    return r;
}

int parentCount(const CanvasElement* e) {
    int n = 0;
    const Transform* t = e->elementTransform();
    for (t = t ? t->parent() : nullptr; t; t = t->parent()) ++n;
    return n;
}

template <typename F>
void guarded(CanvasElement* e, const char* what, F&& call) {
    try {
        call();
    } catch (...) {
        const ExceptionInfo info = describeException(std::current_exception());
        // CanvasElement is polymorphic, so typeid names the element's real type, and what names
        // the callback that threw.
        Log::exception(info.type.empty() ? "unknown" : info.type, info.message,
                       std::string("  at ") + typeNameOf(typeid(*e)) + "." + what);
    }
}

bool live(const CanvasElement* e) { return e && !e->isDestroyedElement(); }

void removeFromCurrent(const CanvasElement* e) {
    // Nulled in place, since erasing would invalidate the iterators of the loop in performUpdate.
    if (auto* cur = registry().current)
        std::replace(cur->begin(), cur->end(), const_cast<CanvasElement*>(e), (CanvasElement*)nullptr);
}

} // namespace

void CanvasUpdateRegistry::registerClipper(CanvasClipper* c) {
    auto& v = registry().clippers;
    if (c && std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
}

void CanvasUpdateRegistry::unregisterClipper(CanvasClipper* c) {
    auto& v = registry().clippers;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}

bool CanvasUpdateRegistry::registerForLayoutRebuild(CanvasElement* e) { return registry().layout.add(e); }
bool CanvasUpdateRegistry::registerForGraphicRebuild(CanvasElement* e) { return registry().graphic.add(e); }

void CanvasUpdateRegistry::unregisterForLayoutRebuild(CanvasElement* e) {
    auto& r = registry();
    r.layout.remove(e);
    // current belongs to whichever pass is running, so it is touched only when that is the layout
    // pass; leaving the layout queue must not cancel a graphic rebuild in progress.
    if (r.layout.running) removeFromCurrent(e);
}

void CanvasUpdateRegistry::unregisterForGraphicRebuild(CanvasElement* e) {
    auto& r = registry();
    r.graphic.remove(e);
    if (r.graphic.running) removeFromCurrent(e);
}

void CanvasUpdateRegistry::unregister(CanvasElement* e) {
    unregisterForLayoutRebuild(e);
    unregisterForGraphicRebuild(e);
}

bool CanvasUpdateRegistry::isQueuedForLayout(const CanvasElement* e) { return registry().layout.contains(e); }
bool CanvasUpdateRegistry::isQueuedForGraphic(const CanvasElement* e) { return registry().graphic.contains(e); }
bool CanvasUpdateRegistry::isRebuildingLayout() { return registry().layout.running; }
bool CanvasUpdateRegistry::isRebuildingGraphics() { return registry().graphic.running; }
int CanvasUpdateRegistry::layoutQueueSize() { return registry().layout.size(); }
int CanvasUpdateRegistry::graphicQueueSize() { return registry().graphic.size(); }
int CanvasUpdateRegistry::lastLayoutRebuilds() { return registry().lastLayout; }
int CanvasUpdateRegistry::lastGraphicRebuilds() { return registry().lastGraphic; }
std::uint64_t CanvasUpdateRegistry::updateCount() { return registry().updates; }

void CanvasUpdateRegistry::performUpdate() {
    auto& r = registry();
    // Nested calls return before the counter, so updateCount() leaves them out; a second pass
    // would also overwrite current.
    if (r.layout.running || r.graphic.running) {
        Log::error("A canvas update was asked for while one runs; it is left out.");
        return;
    }
    ++r.updates;

    std::vector<CanvasElement*> layout = r.layout.take();
    r.current = &layout;
    std::vector<int> depth(layout.size());
    // Depths are read once up front, so the sort does not walk the parents at each comparison.
    for (std::size_t i = 0; i < layout.size(); ++i) depth[i] = live(layout[i]) ? parentCount(layout[i]) : 0;
    std::vector<std::size_t> order(layout.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorting indices stably keeps registration order among equals: depths {2, 0, 2, 1} give the
    // order 1, 3, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return depth[a] < depth[b]; });
    std::vector<CanvasElement*> sorted;
    sorted.reserve(layout.size());
    for (std::size_t i : order) sorted.push_back(layout[i]);
    // r.current points at the vector layout itself, so after the swap it refers to the sorted
    // entries.
    layout.swap(sorted);
    int rebuilt = 0;
    // Each slot is tested again at every stage because an earlier call may have nulled it or
    // destroyed its element.
    for (CanvasUpdateStage stage :
         {CanvasUpdateStage::Prelayout, CanvasUpdateStage::Layout, CanvasUpdateStage::PostLayout})
        for (CanvasElement*& e : layout)
            if (live(e)) guarded(e, "Rebuild", [&] { e->rebuild(stage); });
    for (CanvasElement* e : layout)
        if (live(e)) {
            // Counts elements still live at the end, including ones whose rebuild threw.
            ++rebuilt;
            guarded(e, "LayoutComplete", [&] { e->layoutComplete(); });
        }
    r.current = nullptr;
    r.layout.finish();
    r.lastLayout = rebuilt;

    // Iterates a copy because performClipping may change the registered list; the find skips a
    // clipper that an earlier one removed, and one added now waits for the next update.
    const std::vector<CanvasClipper*> clippers = r.clippers;
    for (CanvasClipper* c : clippers) {
        if (std::find(r.clippers.begin(), r.clippers.end(), c) == r.clippers.end()) continue;
        try {
            c->performClipping();
        } catch (...) {
            const ExceptionInfo info = describeException(std::current_exception());
            Log::exception(info.type.empty() ? "unknown" : info.type, info.message,
                           std::string("  at ") + typeNameOf(typeid(*c)) + ".PerformClipping");
        }
    }

    // Taken only now, so graphic rebuilds registered during layout or clipping still run in this
    // update; layout work registered from here on waits for the next.
    std::vector<CanvasElement*> graphics = r.graphic.take();
    r.current = &graphics;
    rebuilt = 0;
    for (CanvasUpdateStage stage : {CanvasUpdateStage::PreRender, CanvasUpdateStage::LatePreRender})
        for (CanvasElement*& e : graphics)
            if (live(e)) guarded(e, "Rebuild", [&] { e->rebuild(stage); });
    for (CanvasElement* e : graphics)
        if (live(e)) {
            ++rebuilt;
            guarded(e, "GraphicUpdateComplete", [&] { e->graphicUpdateComplete(); });
        }
    r.current = nullptr;
    r.graphic.finish();
    r.lastGraphic = rebuilt;
}

void CanvasUpdateRegistry::reset() {
    auto& r = registry();
    // Clippers and the update count survive a reset.
    r.layout.clear();
    r.graphic.clear();
    r.current = nullptr;
    r.lastLayout = r.lastGraphic = 0;
}

} // namespace engine::ui
