/*
 * Applies rect clips and stencil masks to the graphics below them as part of the canvas update.
 * Registered clips and masks sit in one shared state, and adding either registers the clipper
 * whose callback runs the pass. Each run walks the hierarchy afresh, writes the settings into the
 * draw records, and compares the graphics it touched with those of the run before, so one that has
 * left a clip or mask is set back. The lists hold plain pointers, so a clip or mask must be
 * removed before it is destroyed.
 */
#include "engine/ui/mask/MaskPass.h"

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/mask/Clippable.h"
#include "engine/ui/mask/RectClip.h"
#include "engine/ui/mask/StencilMask.h"
#include "engine/ui/mesh/CanvasUpdateRegistry.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine::ui {

namespace {

class Clipper : public CanvasClipper {
public:
    void performClipping() override { MaskPass::run(); }
};

struct PassState {
    std::vector<RectClip*> clips;
    std::vector<StencilMask*> masks;
    // Graphics the last pass clipped or gave a stencil depth: reset when they leave.
    std::vector<Ref<Graphic>> clipped;
    std::vector<Ref<Graphic>> stenciled;
    Clipper clipper;
};

PassState& state() {
    static PassState s;
    return s;
}

template <typename T>
void addOnce(std::vector<T*>& v, T* x) {
    if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}

// Liveness is up to the given test; nothing here filters out disabled components.
bool hasLiveComponent(const SceneObject* so, auto test) {
    for (const auto& c : so->components())
        if (test(c.get())) return true;
    return false;
}

// Visits the active objects below `root` (root included); `descend` says
// whether to go below an object other than the root.
template <typename Visit, typename Descend>
void walk(Transform* root, Visit&& visit, Descend&& descend) {
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        SceneObject* so = t->sceneObject();
        if (!so || so->isDestroyed() || !so->activeInHierarchy()) continue;
        // A refusal leaves out the object itself and not only what lies below it, so graphics on
        // the object of a nested clip are left to that clip.
        if (t != root && !descend(so)) continue;
        visit(so);
        const auto& kids = t->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
}

void runClips(PassState& s) {
    std::vector<Ref<Graphic>> now;
    std::unordered_set<const Graphic*> seen;
    // A copy, so a clip added or removed during the loop does not invalidate it.
    const auto clips = s.clips;
    for (RectClip* clip : clips) {
        if (!clip->isActiveAndEnabled()) continue;
        const Rect rect = clip->clipRect();
        const bool valid = RectClip::isValid(rect);
        const glm::vec2 soft = clip->softness();
        walk(
            clip->transform(),
            [&](SceneObject* so) {
                for (const auto& c : so->components()) {
                    auto* g = dynamic_cast<Graphic*>(c.get());
                    if (!g || !g->isActiveAndEnabled() || !g->maskable()) continue;
                    g->drawRecord().enableRectClipping(rect);
                    g->drawRecord().setClipSoftness(soft);
                    // Culled when the clip has no area or the graphic's rectangle lies wholly
                    // outside it; a partly covered graphic is still drawn, cut by the clip
                    // rectangle.
                    g->setCulled(!valid || !rect.overlaps(RectClip::rectInCanvas(g->rectTransform())));
                    // Two clips on one object visit the same graphics; seen keeps each graphic in
                    // the list once.
                    if (seen.insert(g).second) now.emplace_back(g);
                }
            },
            // A nested clip handles its own part.
            [](SceneObject* so) {
                return !hasLiveComponent(so, [](Component* c) {
                    auto* r = dynamic_cast<RectClip*>(c);
                    return r && r->isActiveAndEnabled();
                });
            });
        // Copied, since a clippable may change its registration while it is being called.
        const auto targets = clip->clippables();
        for (Clippable* c : targets) {
            c->setClipRect(rect, valid);
            c->cull(rect, valid);
            c->setClipSoftness(soft);
        }
    }
    // Graphics clipped last time but not in this run lose their clipping and culling. This also
    // covers those that stopped being maskable; destroyed ones come back null and are skipped.
    for (const Ref<Graphic>& ref : s.clipped)
        if (Graphic* g = ref.get(); g && !seen.count(g)) {
            g->drawRecord().disableRectClipping();
            g->drawRecord().setClipSoftness({0, 0});
            g->setCulled(false);
        }
    s.clipped = std::move(now);
}

// Gives mask shapes their stencil first and collects the depth of the content below them, which is
// written only after all masks have been walked. Graphics that had a stencil in the last run and
// are in neither group now go back to depth 0.
void runMasks(PassState& s) {
    std::unordered_map<Graphic*, int> depth;
    std::unordered_set<const Graphic*> shapes;
    std::vector<Ref<Graphic>> now;
    const auto masks = s.masks;
    auto isShape = [](Component* c) {
        auto* m = dynamic_cast<StencilMask*>(c);
        return m && m->maskEnabled();
    };
    for (StencilMask* mask : masks) {
        if (!mask->maskEnabled()) continue;
        const int d = mask->depth();
        Graphic* own = mask->graphic();
        own->drawRecord().setStencil(d, true, mask->showMaskGraphic());
        if (shapes.insert(own).second) now.emplace_back(own);
        walk(
            mask->transform(),
            [&](SceneObject* so) {
                // The shapes of nested masks are set by their own masks.
                if (so != mask->sceneObject() && hasLiveComponent(so, isShape)) return;
                for (const auto& c : so->components()) {
                    auto* g = dynamic_cast<Graphic*>(c.get());
                    if (!g || g == own || !g->isActiveAndEnabled() || !g->maskable()) continue;
                    // The deepest mask wins, whatever order the masks were added in: a graphic
                    // reached with depths 1 and 2 ends with 2.
                    auto [it, fresh] = depth.emplace(g, d);
                    if (fresh) now.emplace_back(g);
                    else it->second = std::max(it->second, d);
                }
            },
            [](SceneObject*) { return true; });
    }
    for (auto& [g, d] : depth) g->drawRecord().setStencil(d, false, true);
    for (const Ref<Graphic>& ref : s.stenciled)
        if (Graphic* g = ref.get(); g && !depth.count(g) && !shapes.count(g))
            g->drawRecord().setStencil(0, false, true);
    s.stenciled = std::move(now);
}

} // namespace

void MaskPass::add(RectClip* clip) {
    addOnce(state().clips, clip);
    CanvasUpdateRegistry::registerClipper(&state().clipper);
}

// The clipper stays registered, because the next run still has to reset the graphics this clip has
// touched.
void MaskPass::remove(RectClip* clip) {
    auto& v = state().clips;
    v.erase(std::remove(v.begin(), v.end(), clip), v.end());
}

void MaskPass::add(StencilMask* mask) {
    addOnce(state().masks, mask);
    CanvasUpdateRegistry::registerClipper(&state().clipper);
}

void MaskPass::remove(StencilMask* mask) {
    auto& v = state().masks;
    v.erase(std::remove(v.begin(), v.end(), mask), v.end());
}

// When the last clip has gone, runClips resets its graphics and leaves the clipped list empty, so
// the same run can then unregister the clipper.
void MaskPass::run() {
    PassState& s = state();
    runClips(s);
    runMasks(s);
    // Nothing left to clip or to reset: the pass leaves the canvas update.
    if (s.clips.empty() && s.masks.empty() && s.clipped.empty() && s.stenciled.empty())
        CanvasUpdateRegistry::unregisterClipper(&s.clipper);
}

} // namespace engine::ui
