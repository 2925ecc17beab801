// The carousel view: track layout at worked positions, the loop index, the
// wrap flags, the per-frame relayout and cell creation, and the refusals of
// an interval that is not above 0 and of wrapping over no rows.
#include "support/engine/EngineFixture.h"

#include "ui/views/MagicianScrollView.h"
#include "ui/views/MagicianScrollViewCell.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using Client::UI::MagicianScrollView;
using Client::UI::MagicianScrollViewCell;
using engine::LogLevel;
using engine::SceneObject;

namespace {

struct Record {
    int positions = 0; // UpdatePosition calls
    float position = -1;
    int contents = 0;
    std::shared_ptr<MagicianScrollView::UIScrollData> row;
};

// Records what the view tells it.
class RecordingCell : public MagicianScrollViewCell {
public:
    void UpdateContent(const std::shared_ptr<MagicianScrollView::UIScrollData>& row) override {
        ++log()[this].contents;
        log()[this].row = row;
    }
    void UpdatePosition(float position) override {
        ++log()[this].positions;
        log()[this].position = position;
    }
    static std::map<const MagicianScrollViewCell*, Record>& log() {
        static std::map<const MagicianScrollViewCell*, Record> records;
        return records;
    }
};

class MagicianScrollViewTest : public vesk::testing::EngineTest {
protected:
    MagicianScrollViewTest() {
        RecordingCell::log().clear();
        auto* container = SceneObject::create("container");
        container->transform()->setPosition({100, 50, 7});
        base = SceneObject::create<engine::ui::RectTransform>("cell");
        base->addComponent<RecordingCell>();
        base->setActive(false);
        auto* rect = static_cast<engine::ui::RectTransform*>(base->transform());
        rect->setSizeDelta({120, 80});
        base->transform()->setLocalScale({0.5f, 0.5f, 1});
        base->transform()->setLocalPosition({0, 0, 3});
        auto* go = SceneObject::create("carousel");
        view = go->addComponent<MagicianScrollView>();
        view->m_cellBase = engine::Ref<SceneObject>(base);
        view->m_cellContainer = engine::Ref<engine::Transform>(container->transform());
        view->m_cellInterval = 0.25f;
        view->m_cellOffset = 0.5f;
        for (int i = 0; i < 5; ++i) view->m_cellData.push_back(std::make_shared<MagicianScrollView::UIScrollData>());
    }
    ~MagicianScrollViewTest() override { RecordingCell::log().clear(); }

    // What each visible cell shows: track position -> row index.
    std::map<float, int> shown() const {
        std::map<float, int> out;
        for (const auto& c : view->m_cells) {
            if (!c->sceneObject()->activeSelf()) continue;
            out[RecordingCell::log()[c.get()].position] = c->DataIndex;
        }
        return out;
    }
    int visible() const {
        int n = 0;
        for (const auto& c : view->m_cells) n += c->sceneObject()->activeSelf();
        return n;
    }
    // A layout twice: cells shown by the first get their position in the second.
    void layout(float position) {
        view->UpdatePosition(position);
        view->UpdatePosition(position);
    }

    SceneObject* base = nullptr;
    MagicianScrollView* view = nullptr;
};

TEST_F(MagicianScrollViewTest, AtPositionZeroTheItemSitsAtTheOffset) {
    // q = 0 - 0.5 / 0.25 = -2: positions 0, 0.25, 0.5, 0.75, 1.0 for items -2 .. 2.
    layout(0);
    EXPECT_EQ(view->m_cells.size(), 5u);
    EXPECT_EQ(shown(), (std::map<float, int>{{0.5f, 0}, {0.75f, 1}, {1.0f, 2}})); // -2 and -1 hidden
    EXPECT_EQ(view->m_currentPosition, 0.0f);

    view->m_loop = view->m_cycle = true; // both: the last two rows before the first
    layout(0);
    EXPECT_EQ(shown(), (std::map<float, int>{{0.0f, 3}, {0.25f, 4}, {0.5f, 0}, {0.75f, 1}, {1.0f, 2}}));

    view->m_cycle = false; // one flag alone does not wrap
    layout(0);
    EXPECT_EQ(visible(), 3);
}

TEST_F(MagicianScrollViewTest, AtHalfAnItemTheTwoItemsSitEitherSideOfTheMiddle) {
    layout(0); // the pool grows to five first
    // q = 0.5 - 2 = -1.5: first at (ceil(q) - q) * 0.25 = 0.125 for item -1.
    layout(0.5f);
    EXPECT_EQ(shown(), (std::map<float, int>{{0.375f, 0}, {0.625f, 1}, {0.875f, 2}}));
    EXPECT_EQ(view->m_cells.size(), 5u); // the surplus cell is hidden, never removed
    view->m_loop = view->m_cycle = true;
    layout(0.5f);
    EXPECT_EQ(shown(), (std::map<float, int>{{0.125f, 4}, {0.375f, 0}, {0.625f, 1}, {0.875f, 2}}));
    EXPECT_EQ(visible(), 4);
}

TEST_F(MagicianScrollViewTest, RowsReachTheirCells) {
    view->m_cellData[1]->m_objects.emplace_back(base);
    layout(1);
    int found = 0;
    for (const auto& c : view->m_cells) {
        if (!c->sceneObject()->activeSelf() || c->DataIndex != 1) continue;
        EXPECT_EQ(RecordingCell::log()[c.get()].row, view->m_cellData[1]);
        ++found;
    }
    EXPECT_EQ(found, 1);
}

TEST_F(MagicianScrollViewTest, LoopIndex) {
    struct Case {
        int index, length, out;
    };
    const Case cases[] = {{-1, 5, 4}, {7, 5, 2}, {-5, 5, 0}, {-6, 5, 4}, {-11, 5, 4}, {4, 5, 4},
                          {5, 5, 0},  {0, 5, 0}, {12, 5, 2}, {3, 0, 3},  {-2, 0, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(MagicianScrollView::GetLoopIndex(c.index, c.length), c.out) << c.index << " of " << c.length;
}

TEST_F(MagicianScrollViewTest, WithoutScrollingTheViewLaysOutEveryFrame) {
    layout(0);
    const auto* cell = view->m_cells[2].get();
    const int before = RecordingCell::log()[cell].positions;
    ticks(3);
    EXPECT_EQ(RecordingCell::log()[cell].positions, before + 3); // the remembered interval stays 0
    EXPECT_EQ(view->m_prevCellInterval, 0.0f);
    view->m_loop = true; // a change of the wrap flag is remembered
    ticks(1);
    EXPECT_TRUE(view->m_prevLoop);
}

TEST_F(MagicianScrollViewTest, CellsAreClonedUnderTheContainerKeepingScaleAndSize) {
    layout(0);
    for (const auto& c : view->m_cells) {
        engine::Transform* t = c->transform();
        EXPECT_EQ(t->parent(), view->m_cellContainer.get());
        EXPECT_EQ(t->localPosition().z, 0.0f);
        EXPECT_EQ(t->localScale(), glm::vec3(0.5f, 0.5f, 1));
        EXPECT_EQ(static_cast<engine::ui::RectTransform*>(t)->sizeDelta(), glm::vec2(120, 80));
        EXPECT_NE(c->sceneObject(), base);
    }
    EXPECT_FALSE(base->activeSelf());
}

// An interval of 0 or less would never end the track: nothing is shown,
// and the log says why once per refused value.
TEST_F(MagicianScrollViewTest, AnIntervalNotAboveZeroShowsNothing) {
    layout(0);
    ASSERT_EQ(visible(), 3);
    for (float bad : {0.0f, -0.25f}) {
        view->m_cellInterval = bad;
        view->UpdatePosition(1);
        EXPECT_EQ(visible(), 0) << bad;
        ticks(3); // the per-frame layout refuses it again, quietly
    }
    EXPECT_EQ(m_log->count(LogLevel::Error, "the cell interval must be above 0"), 2);
    view->m_cellInterval = 0.25f;
    layout(0);
    EXPECT_EQ(visible(), 3);
}

// Wrapping over no rows would divide by zero: every cell is hidden.
TEST_F(MagicianScrollViewTest, WrappingOverNoRowsHidesEveryCell) {
    view->m_loop = view->m_cycle = true;
    layout(0);
    EXPECT_EQ(visible(), 5);
    view->m_cellData.clear();
    layout(0);
    EXPECT_EQ(visible(), 0);
    view->m_loop = false; // without wrapping, an empty list hides every cell too
    layout(0.5f);
    EXPECT_EQ(visible(), 0);
}

TEST_F(MagicianScrollViewTest, ATemplateWithoutTheCellComponentIsAClearError) {
    auto* bare = SceneObject::create("bare");
    view->m_cellBase = engine::Ref<SceneObject>(bare);
    EXPECT_THROW(view->UpdatePosition(0), std::runtime_error);
}

} // namespace
