// The canvas update: only dirty graphics rebuild, layout before graphics,
// in queue order, an element queued once, elements dirtied during the pass
// go to the next update, destroyed elements skipped; draw records carry the
// mesh, material, extra channels and cull state.
#include "engine/ui/UiTestSupport.h"

#include "engine/ui/Text.h"
#include "engine/ui/mesh/CanvasUpdateRegistry.h"

using namespace uitest;

namespace {

// Checks the order and extent of canvas updates, first with fake elements that write their calls
// to a log, then with real images whose rebuild counters, draw records and depths are read. The
// registry holds a layout queue and a graphic queue; an update takes the layout queue through
// stages 0 to 2 and its completion calls, then the graphic queue through 3 and 4 and its own. The
// registry is static, so the tests that compare logs reset it first, or elements left from other
// work would join the pass. The last test is separate and covers the mesh builder's triangle
// streams.
class CanvasUpdate : public UiTest {};

// Records its stages into a shared log; may re-register itself while rebuilding.
class Recorder : public CanvasElement {
public:
    // The log is held by reference, so it must be declared before the recorders that write to it
    // and outlive them. The transform may be null, as for the elements used in the graphic queue.
    Recorder(std::string name, std::vector<std::string>& log, Transform* t = nullptr)
        : m_name(std::move(name)), m_log(log), m_t(t) {}
    void rebuild(CanvasUpdateStage stage) override {
        m_log.push_back(m_name + ":" + std::to_string(static_cast<int>(stage)));
        // Runs while the registry is working through its queue, at both graphic stages, so one
        // pass registers the same element twice.
        if (requeue) CanvasUpdateRegistry::registerForGraphicRebuild(this);
    }
    void layoutComplete() override { m_log.push_back(m_name + ":layoutComplete"); }
    void graphicUpdateComplete() override { m_log.push_back(m_name + ":graphicComplete"); }
    bool isDestroyedElement() const override { return destroyed; }
    Transform* elementTransform() const override { return m_t; }
    bool requeue = false;
    bool destroyed = false;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    Transform* m_t;
};

} // namespace

TEST_F(CanvasUpdate, LayoutQueueByDepthThenGraphicQueueInOrder) {
    CanvasUpdateRegistry::reset();
    std::vector<std::string> log;
    SceneObject* parent = rectObject("P");
    SceneObject* child = rectObject("C", parent->transform());
    Recorder deep("deep", log, child->transform()), shallow("shallow", log, parent->transform()), g("g", log);
    // The deeper element goes in first on purpose: the expected log has the parent's element
    // ahead, so the order comes from hierarchy depth and not from registration.
    EXPECT_TRUE(CanvasUpdateRegistry::registerForLayoutRebuild(&deep));
    EXPECT_TRUE(CanvasUpdateRegistry::registerForLayoutRebuild(&shallow));
    // Already queued: the second registration is refused and adds no entry.
    EXPECT_FALSE(CanvasUpdateRegistry::registerForLayoutRebuild(&deep));
    EXPECT_TRUE(CanvasUpdateRegistry::registerForGraphicRebuild(&g));
    CanvasUpdateRegistry::performUpdate();
    // The whole queue finishes a stage before the next stage begins, rather than one element
    // running through its stages alone.
    const std::vector<std::string> want = {"shallow:0",
                                           "deep:0",
                                           "shallow:1",
                                           "deep:1",
                                           "shallow:2",
                                           "deep:2",
                                           "shallow:layoutComplete",
                                           "deep:layoutComplete",
                                           "g:3",
                                           "g:4",
                                           "g:graphicComplete"};
    EXPECT_EQ(log, want);
    // Counts elements and not calls: two layout elements made six rebuild calls, and the one
    // graphic below made two.
    EXPECT_EQ(CanvasUpdateRegistry::lastLayoutRebuilds(), 2);
    EXPECT_EQ(CanvasUpdateRegistry::lastGraphicRebuilds(), 1);
}

TEST_F(CanvasUpdate, ReQueuedDuringThePassWaitsAndDestroyedIsSkipped) {
    CanvasUpdateRegistry::reset();
    std::vector<std::string> log;
    Recorder again("again", log), gone("gone", log);
    again.requeue = true;
    CanvasUpdateRegistry::registerForGraphicRebuild(&again);
    CanvasUpdateRegistry::registerForGraphicRebuild(&gone);
    // Marked as destroyed after it was queued, so it is the update that has to notice and skip it;
    // no entry of its own appears in the log.
    gone.destroyed = true;
    CanvasUpdateRegistry::performUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"again:3", "again:4", "again:graphicComplete"}));
    EXPECT_TRUE(CanvasUpdateRegistry::isQueuedForGraphic(&again));
    again.requeue = false;
    log.clear();
    CanvasUpdateRegistry::performUpdate();
    // Two stages and the completion call. An element queued once for each of its two registrations
    // would have logged six entries.
    EXPECT_EQ(log.size(), 3u);
    // Requeueing was off in the last pass, so this one finds the queue empty.
    CanvasUpdateRegistry::performUpdate();
    EXPECT_EQ(CanvasUpdateRegistry::lastGraphicRebuilds(), 0);
}

TEST_F(CanvasUpdate, UnregisteringTakesOnlyThatElementOutOfItsQueue) {
    CanvasUpdateRegistry::reset();
    std::vector<std::string> log;
    Recorder a("a", log), b("b", log), c("c", log), d("d", log);
    for (Recorder* r : {&a, &b, &c, &d}) CanvasUpdateRegistry::registerForGraphicRebuild(r);
    CanvasUpdateRegistry::unregister(&b);
    CanvasUpdateRegistry::unregister(&d);
    EXPECT_FALSE(CanvasUpdateRegistry::isQueuedForGraphic(&b));
    EXPECT_TRUE(CanvasUpdateRegistry::isQueuedForGraphic(&c));
    CanvasUpdateRegistry::registerForGraphicRebuild(&b); // back in, now last
    CanvasUpdateRegistry::performUpdate();
    // b lost its old place between a and c when it was taken out, so it now runs after c; d was
    // never put back.
    EXPECT_EQ(log, (std::vector<std::string>{"a:3", "c:3", "b:3", "a:4", "c:4", "b:4", "a:graphicComplete",
                                             "c:graphicComplete", "b:graphicComplete"}));

    // Queued during a pass, the elements are the next update's queue; taking
    // one of them out afterwards leaves the others.
    log.clear();
    // Makes the coming pass fill the next queue, in the order a, c, b in which the elements
    // rebuild.
    a.requeue = c.requeue = b.requeue = true;
    CanvasUpdateRegistry::registerForGraphicRebuild(&a);
    CanvasUpdateRegistry::registerForGraphicRebuild(&c);
    CanvasUpdateRegistry::registerForGraphicRebuild(&b);
    CanvasUpdateRegistry::performUpdate();
    // Switched off again so that the next pass does not queue them once more; the entries already
    // waiting are kept.
    a.requeue = c.requeue = b.requeue = false;
    CanvasUpdateRegistry::unregister(&a);
    log.clear();
    CanvasUpdateRegistry::performUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"c:3", "b:3", "c:4", "b:4", "c:graphicComplete", "b:graphicComplete"}));
}

TEST_F(CanvasUpdate, OnlyDirtyGraphicsRebuildAndWhatIsDirty) {
    Canvas* c = overlayCanvas("Canvas");
    Image* a = image("A", c->transform(), {100, 50});
    Image* b = image("B", c->transform(), {30, 40}, {200, 0});
    Canvas::forceUpdateCanvases();
    // Baselines are taken after the first update, as the checks below are about differences and
    // not about how many rebuilds the set-up needs.
    const int aGeo = a->geometryRebuilds(), bGeo = b->geometryRebuilds(), bMat = b->materialRebuilds();
    EXPECT_GE(aGeo, 1);
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(a->geometryRebuilds(), aGeo);
    EXPECT_EQ(b->geometryRebuilds(), bGeo);
    // One change of each kind on different images: the colour is stored in the vertices, so it
    // costs a geometry rebuild, while a new material leaves b's geometry alone.
    a->setColor(Color(1, 0, 0, 1));
    b->setMaterial(std::make_shared<Material>("UI/Other"));
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(a->geometryRebuilds(), aGeo + 1);
    EXPECT_EQ(b->geometryRebuilds(), bGeo);
    EXPECT_EQ(b->materialRebuilds(), bMat + 1);
    EXPECT_EQ(a->mesh().vertex(0).color, (Color32{255, 0, 0, 255}));
    const CanvasDrawRecord& rec = b->drawRecord();
    EXPECT_EQ(rec.vertexCount(), 4);
    ASSERT_EQ(rec.materialCount(), 1);
    EXPECT_EQ(rec.material(0)->shaderName(), "UI/Other");
}

TEST_F(CanvasUpdate, DrawRecordTakesTheCanvasChannelsAndCull) {
    Canvas* c = overlayCanvas("Canvas");
    c->setAdditionalShaderChannels(VertexChannel::TexCoord1 | VertexChannel::Tangent);
    Image* a = image("A", c->transform(), {100, 50});
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(a->drawRecord().channels(), VertexChannel::TexCoord1 | VertexChannel::Tangent);
    a->setCulled(true);
    // Read with no update in between: the cull state reaches the record at once, unlike the
    // channels above, which are read after one.
    EXPECT_TRUE(a->drawRecord().cull());
}

TEST_F(CanvasUpdate, DrawOrderFollowsEveryChangeThoughAQuietUpdateSkipsTheWalk) {
    Canvas* c = overlayCanvas("Canvas");
    Image* a = image("A", c->transform(), {10, 10});
    Image* b = image("B", c->transform(), {10, 10});
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(a->depth(), 0);
    EXPECT_EQ(b->depth(), 1);
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(b->depth(), 1);
    // Sibling order.
    b->transform()->setSiblingIndex(0);
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(b->depth(), 0);
    EXPECT_EQ(a->depth(), 1);
    // A graphic going away and coming back.
    b->setEnabled(false);
    Canvas::forceUpdateCanvases();
    // A disabled graphic has depth -1, and the one after it moves up to close the gap.
    EXPECT_EQ(b->depth(), -1);
    EXPECT_EQ(a->depth(), 0);
    b->setEnabled(true);
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(b->depth(), 0);
    // A nested canvas that starts sorting on its own numbers its graphics from 0.
    SceneObject* inner = rectObject("Inner", c->transform());
    auto* nested = inner->addComponent<Canvas>();
    Image* n = image("N", inner->transform(), {10, 10});
    Canvas::forceUpdateCanvases();
    // Without its own sorting the nested canvas carries on its parent's count: b 0, a 1, n 2.
    EXPECT_EQ(n->depth(), 2);
    nested->setOverrideSorting(true);
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(n->depth(), 0);
}

TEST(MeshBuilderStream, TakingAStreamEqualsClearingAndAdding) {
    std::vector<UiVertex> stream(6);
    // Different x values make a lost or reordered vertex show up in the comparison.
    for (int i = 0; i < 6; ++i) stream[static_cast<std::size_t>(i)].position.x = static_cast<float>(i);
    MeshBuilder added, taken;
    // Both builders start with a vertex in them. Only one is cleared by hand, so they match only
    // if taking a stream drops what was there before.
    added.addVertex(UiVertex{});
    taken.addVertex(UiVertex{});
    added.clear();
    added.addTriangleStream(stream);
    // A copy is handed over, since taking may use up the vector it is given.
    auto moved = stream;
    taken.takeTriangleStream(moved);
    EXPECT_EQ(taken.vertices(), added.vertices());
    EXPECT_EQ(taken.indices(), added.indices());
    // Four vertices do not divide into triangles of three, so the stream is refused, and the six
    // taken before must still be there.
    std::vector<UiVertex> bad(4);
    EXPECT_THROW(taken.takeTriangleStream(bad), std::invalid_argument);
    EXPECT_EQ(taken.vertexCount(), 6) << "a refused stream changes nothing";
}
