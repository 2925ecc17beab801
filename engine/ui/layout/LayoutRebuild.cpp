/*
 * Turns layout marks into ordered layout passes. A mark climbs from a rect through the unbroken
 * run of groups above it, is recorded in the element kept for the outermost one, and queues that
 * element with the canvas registry; at the Layout stage the element hands its live rects to
 * layOut. The forced path collects a subtree instead and calls layOut directly, so both share the
 * same four steps. Waiting marks are held as Refs, since a rect can be destroyed before its pass
 * comes.
 */
#include "engine/ui/layout/LayoutRebuild.h"

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/mesh/CanvasUpdateRegistry.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine::ui {

namespace {

bool s_running = false;
int s_lastLaidOut = 0;

bool liveEnabled(const Component* c) { return !c->isDestroyed() && c->isActiveAndEnabled(); }

struct Node {
    RectTransform* rect;
    int depth;
};

int depthOf(const Transform* t) {
    int d = 0;
    for (t = t->parent(); t; t = t->parent()) ++d;
    return d;
}

// Makes two rounds over the components of one object. With selfFirst true, round 0 calls the
// SelfLayoutDriver components and round 1 the others, so a group places its children after the
// self drivers have dealt with the object's own rectangle.
template <typename F>
void forDrivers(RectTransform* rect, bool selfFirst, F&& call) {
    SceneObject* so = rect->sceneObject();
    if (!so) return;
    // A copy of the list, so a hook that adds or removes components cannot upset the loop.
    // liveEnabled is asked again before each call, so a component switched off by an earlier hook
    // is skipped.
    auto comps = so->components();
    // Self drivers (fitters) first, then the groups.
    for (int round = 0; round < 2; ++round)
        for (auto& c : comps) {
            if (!liveEnabled(c.get())) continue;
            auto* d = dynamic_cast<LayoutDriver*>(c.get());
            if (!d) continue;
            const bool self = dynamic_cast<SelfLayoutDriver*>(d) != nullptr;
            if (self == (selfFirst ? round == 0 : round == 1)) call(*c, *d);
        }
}

template <typename F>
void forSources(RectTransform* rect, F&& call) {
    SceneObject* so = rect->sceneObject();
    if (!so) return;
    auto comps = so->components();
    for (auto& c : comps)
        if (liveEnabled(c.get()))
            if (auto* s = dynamic_cast<LayoutSizeSource*>(c.get())) call(*c, *s);
}

// Lays out a set of rects in the four steps (see the header).
void layOut(std::vector<Node> nodes) {
    // Mirrors the rects in nodes, so a resized child that is already due for layout is not added
    // twice.
    std::unordered_set<const RectTransform*> inSet;
    for (const Node& n : nodes) inSet.insert(n.rect);
    auto deepestFirst = [&] {
        std::stable_sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) { return a.depth > b.depth; });
    };
    auto outermostFirst = [&] {
        std::stable_sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) { return a.depth < b.depth; });
    };
    // Sorts on each call, because control leaves the list outermost first and may have appended
    // rects at its end.
    auto input = [&](bool horizontal) {
        deepestFirst();
        for (const Node& n : nodes)
            forSources(n.rect, [&](Component& c, LayoutSizeSource& s) {
                // An exception is reported on the component that threw and the loop goes on, so
                // one failing hook does not stop the layout of the other rects.
                try {
                    horizontal ? s.calculateLayoutInputHorizontal() : s.calculateLayoutInputVertical();
                } catch (...) {
                    c.reportHookError(horizontal ? "CalculateLayoutInputHorizontal" : "CalculateLayoutInputVertical");
                }
            });
    };
    auto control = [&](bool horizontal) {
        outermostFirst();
        std::vector<glm::vec2> before;
        // Goes by index and reads the size anew each turn, because the body can append to nodes,
        // which may move its storage; the same loop then reaches the appended rects. A rect that
        // joins in the horizontal step gets setLayoutHorizontal and both vertical steps, but no
        // new horizontal input.
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            RectTransform* rect = nodes[i].rect;
            const auto& kids = rect->children();
            // Child sizes before the drivers run, by child index. A child that is no rect gets a
            // zero size as filler, to keep the indexes in line.
            before.clear();
            for (Transform* k : kids) {
                const RectTransform* r = asRect(k);
                before.push_back(r ? r->rect().size() : glm::vec2(0.0f));
            }
            forDrivers(rect, true, [&](Component& c, LayoutDriver& d) {
                try {
                    horizontal ? d.setLayoutHorizontal() : d.setLayoutVertical();
                } catch (...) {
                    c.reportHookError(horizontal ? "SetLayoutHorizontal" : "SetLayoutVertical");
                }
            });
            // Children resized here and laid out by a driver of their own join the set.
            const auto& now = rect->children();
            // With another number of children the recorded sizes no longer match by index, so none
            // are compared.
            if (now.size() != before.size()) continue;
            for (std::size_t k = 0; k < now.size(); ++k) {
                RectTransform* r = asRect(now[k]);
                // Compares width and height exactly; a child that was only moved does not join.
                if (!r || inSet.count(r) || r->rect().size() == before[k]) continue;
                if (!LayoutRebuild::hasDriver(r)) continue;
                inSet.insert(r);
                nodes.push_back({r, nodes[i].depth + 1});
            }
        }
    };
    s_running = true;
    // Clears the flag however layOut is left, also when an exception gets out of a step.
    struct Done {
        ~Done() { s_running = false; }
    } done;
    input(true);
    control(true);
    input(false);
    control(false);
    // Includes the rects that joined on the way: 3 marked and 2 joined give 5.
    s_lastLaidOut = static_cast<int>(nodes.size());
}

// One queued layout root and the rects marked below it since its last pass.
class RootElement : public CanvasElement {
public:
    explicit RootElement(RectTransform* root) : m_root(root) {}
    RectTransform* root() const { return m_root.get(); }
    // The old marks belong to an earlier rect at this address, so they go along with it.
    void reset(RectTransform* root) {
        m_root = Ref<RectTransform>(root);
        m_marked.clear();
        m_markedSet.clear();
    }
    // The set filters out repeats; the vector keeps the order of marking.
    void mark(RectTransform* r) {
        if (m_markedSet.insert(r).second) m_marked.emplace_back(r);
    }
    void rebuild(CanvasUpdateStage stage) override {
        if (stage != CanvasUpdateStage::Layout) return;
        std::vector<Node> nodes;
        for (const Ref<RectTransform>& ref : m_marked)
            if (RectTransform* r = ref.get()) {
                SceneObject* so = r->sceneObject();
                // Depth is taken here and not at marking time, since the rect may have been moved
                // in the hierarchy since.
                if (so && so->activeInHierarchy()) nodes.push_back({r, depthOf(r)});
            }
        // Cleared before the layout runs, so marks made by hooks during the pass are not wiped
        // with the old ones.
        m_marked.clear();
        m_markedSet.clear();
        layOut(std::move(nodes));
    }
    bool isDestroyedElement() const override { return !m_root.get(); }
    Transform* elementTransform() const override { return m_root.get(); }

private:
    Ref<RectTransform> m_root;
    std::vector<Ref<RectTransform>> m_marked;
    std::unordered_set<const RectTransform*> m_markedSet;
};

// Keyed by the address of the root. Entries are not erased, so the element pointer given to the
// registry stays valid and serves later marks of the same root.
std::unordered_map<const RectTransform*, std::unique_ptr<RootElement>>& roots() {
    static std::unordered_map<const RectTransform*, std::unique_ptr<RootElement>> m;
    return m;
}

RootElement* elementFor(RectTransform* root) {
    auto& m = roots();
    auto it = m.find(root);
    if (it == m.end()) return m.emplace(root, std::make_unique<RootElement>(root)).first->second.get();
    // The same address may now hold another rect: start afresh.
    if (it->second->root() != root) it->second->reset(root);
    return it->second.get();
}

// The UI model's layout marks go to the layout pass.
const bool s_marksInstalled = [] {
    // Runs during static initialisation, so the handler is installed without a setup call.
    LayoutMarks::setHandler(&LayoutRebuild::markForRebuild);
    return true;
}();

} // namespace

bool LayoutRebuild::isRunning() { return s_running; }
int LayoutRebuild::lastLaidOut() { return s_lastLaidOut; }

bool LayoutRebuild::hasDriver(const RectTransform* rect) {
    SceneObject* so = rect ? rect->sceneObject() : nullptr;
    if (!so) return false;
    for (const auto& c : so->components())
        if (liveEnabled(c.get()) && dynamic_cast<const LayoutDriver*>(c.get())) return true;
    return false;
}

// Narrower than hasDriver: a component that is also a SelfLayoutDriver does not count, so a parent
// with only a fitter ends the climb to the layout root.
bool LayoutRebuild::hasGroup(const RectTransform* rect) {
    SceneObject* so = rect ? rect->sceneObject() : nullptr;
    if (!so) return false;
    for (const auto& c : so->components())
        if (liveEnabled(c.get()))
            if (auto* d = dynamic_cast<const LayoutDriver*>(c.get()); d && !dynamic_cast<const SelfLayoutDriver*>(d))
                return true;
    return false;
}

// Stops at the first parent without a group. For A > B > C with groups on A and B, the root of C
// is A; without the group on B, the root of C is C itself, although A has one. Null gives null.
RectTransform* LayoutRebuild::layoutRoot(RectTransform* rect) {
    RectTransform* root = rect;
    for (RectTransform* p = rect ? rect->parentRectTransform() : nullptr; p && hasGroup(p);
         p = p->parentRectTransform())
        root = p;
    return root;
}

// Climbs like layoutRoot but collects the rects on the way. For A > B > C with groups on A and B
// and no driver on C, it marks B and A in the element of A; with a driver on C, C is marked as
// well.
void LayoutRebuild::markForRebuild(RectTransform* rect) {
    if (!rect || rect->isDestroyed() || !rect->sceneObject()) return;
    std::vector<RectTransform*> chain;
    if (hasDriver(rect)) chain.push_back(rect);
    RectTransform* root = rect;
    for (RectTransform* p = rect->parentRectTransform(); p && hasGroup(p); p = p->parentRectTransform()) {
        chain.push_back(p);
        root = p;
    }
    if (chain.empty()) return;
    RootElement* e = elementFor(root);
    for (RectTransform* r : chain) e->mark(r);
    CanvasUpdateRegistry::registerForLayoutRebuild(e);
}

// Leaves queued marks alone, so a deferred pass already asked for still runs later.
void LayoutRebuild::forceRebuildNow(RectTransform* rect) {
    if (!rect || rect->isDestroyed() || !rect->sceneObject()) return;
    std::vector<Node> nodes;
    const int base = depthOf(rect);
    std::vector<std::pair<RectTransform*, int>> stack{{rect, base}};
    while (!stack.empty()) {
        auto [r, d] = stack.back();
        stack.pop_back();
        SceneObject* so = r->sceneObject();
        // The children of an inactive object are not pushed, so its whole subtree is left out.
        if (!so || !so->activeInHierarchy()) continue;
        if (hasDriver(r)) nodes.push_back({r, d});
        const auto& kids = r->children();
        // Pushed in reverse, so children pop in sibling order, which the stable sorts keep among
        // rects of equal depth.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (RectTransform* k = asRect(*it)) stack.push_back({k, d + 1});
    }
    layOut(std::move(nodes));
}

} // namespace engine::ui
