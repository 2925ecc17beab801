// Slider and scrollbar: values, steps, the fill and handle anchors for each
// direction, pointer input and value-changed listeners.
#include "engine/ui/UiTestSupport.h"

#include "engine/ui/controls/Scrollbar.h"
#include "engine/ui/controls/Slider.h"

#include <vector>

using namespace uitest;

namespace {

// A 500 x 40 slider at the canvas centre (screen x 290..790); its fill and
// handle sit in containers that fill it.
class SliderTest : public UiTest {
protected:
    SliderTest() {
        eventSystem();
        canvas = overlayCanvas("Canvas");
        SceneObject* s = rectObject("Slider", canvas->transform());
        rt(s)->setSizeDelta({500, 40});
        slider = s->addComponent<Slider>();
        fill = rt(stretched("Fill", stretched("FillArea", s)));
        handle = rt(stretched("Handle", stretched("HandleArea", s)));
        slider->setFillRect(fill);
        slider->setHandleRect(handle);
        slider->onValueChanged()->addListener([this](float v) { told.push_back(v); });
        tick();
    }
    static SceneObject* stretched(const std::string& name, SceneObject* parent) {
        SceneObject* so = rectObject(name, parent->transform());
        rt(so)->setAnchorMin({0, 0});
        rt(so)->setAnchorMax({1, 1});
        rt(so)->setSizeDelta({0, 0});
        return so;
    }
    Canvas* canvas = nullptr;
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> told;
};

} // namespace

// min 2, max 12, value 5: n = (5 - 2) / 10 = 0.3.
TEST_F(SliderTest, TheValueSetsTheFillAndHandleForEachDirection) {
    slider->setMinValue(2);
    slider->setMaxValue(12);
    slider->setValue(5);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.3f);
    EXPECT_EQ(fill->anchorMin(), glm::vec2(0, 0));
    EXPECT_EQ(fill->anchorMax(), glm::vec2(0.3f, 1));
    EXPECT_EQ(handle->anchorMin(), glm::vec2(0.3f, 0));
    EXPECT_EQ(handle->anchorMax(), glm::vec2(0.3f, 1));
    slider->setDirection(Slider::Direction::RightToLeft);
    EXPECT_FLOAT_EQ(fill->anchorMin().x, 0.7f);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 1);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.7f);
    slider->setDirection(Slider::Direction::BottomToTop);
    EXPECT_EQ(fill->anchorMax(), glm::vec2(1, 0.3f));
    slider->setDirection(Slider::Direction::TopToBottom);
    EXPECT_FLOAT_EQ(fill->anchorMin().y, 0.7f);
    EXPECT_FLOAT_EQ(handle->anchorMax().y, 0.7f);
}

TEST_F(SliderTest, ValuesAreClampedRoundedAndToldOncePerChange) {
    slider->setMaxValue(10);
    slider->setValue(5.6f);
    slider->setValue(5.6f);
    slider->setValue(40);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_FLOAT_EQ(told[0], 5.6f);
    EXPECT_FLOAT_EQ(told[1], 10);
    slider->setWholeNumbers(true);
    slider->setValue(3.4f);
    EXPECT_FLOAT_EQ(slider->value(), 3);
    slider->setValueWithoutNotify(7);
    EXPECT_FLOAT_EQ(slider->value(), 7);
    EXPECT_EQ(told.size(), 3u);
}

// A press at screen x 390 is 100 px into the 500 px slider: n = 0.2, value
// 0 + 20 * 0.2 = 4; a right-button press changes nothing.
TEST_F(SliderTest, APressOrDragTakesTheValueFromThePointer) {
    slider->setMaxValue(20);
    PointerEventData e;
    e.position = {390, 960};
    e.button = PointerButton::Right;
    slider->handlePointerDown(e);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    e.button = PointerButton::Left;
    slider->handlePointerDown(e);
    EXPECT_FLOAT_EQ(slider->value(), 4);
    e.position = {740, 960};
    slider->handleDrag(e);
    EXPECT_FLOAT_EQ(slider->value(), 18);
    slider->setDirection(Slider::Direction::RightToLeft);
    slider->handleDrag(e);
    EXPECT_FLOAT_EQ(slider->value(), 2);
}

namespace {
class ScrollbarTest : public UiTest {
protected:
    ScrollbarTest() {
        eventSystem();
        canvas = overlayCanvas("Canvas");
        SceneObject* s = rectObject("Bar", canvas->transform());
        rt(s)->setSizeDelta({400, 1000});
        bar = s->addComponent<Scrollbar>();
        handle = rt(rectObject("Handle", s->transform()));
        bar->setHandleRect(handle);
        bar->onValueChanged()->addListener([this](float v) { told.push_back(v); });
        tick();
    }
    Canvas* canvas = nullptr;
    Scrollbar* bar = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> told;
};
} // namespace

// size 0.25, value 0.4: the handle starts at 0.4 * 0.75 = 0.3 and ends at
// 0.55; top to bottom it spans 1 - 0.55 = 0.45 .. 0.7.
TEST_F(ScrollbarTest, ValueAndSizePlaceTheHandle) {
    bar->setSize(0.25f);
    bar->setValue(0.4f);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.3f);
    EXPECT_FLOAT_EQ(handle->anchorMax().x, 0.55f);
    EXPECT_EQ(handle->anchorMin().y, 0);
    EXPECT_EQ(handle->anchorMax().y, 1);
    bar->setDirection(Scrollbar::Direction::TopToBottom);
    EXPECT_FLOAT_EQ(handle->anchorMin().y, 0.45f);
    EXPECT_FLOAT_EQ(handle->anchorMax().y, 0.7f);
    EXPECT_EQ(handle->anchorMin().x, 0);
    bar->setDirection(Scrollbar::Direction::RightToLeft);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.45f);
    EXPECT_FLOAT_EQ(handle->anchorMax().x, 0.7f);
}

// Five steps: the stops are 0, 0.25, 0.5, 0.75, 1; 0.4 snaps to 0.5.
TEST_F(ScrollbarTest, StepsSnapTheValue) {
    bar->setValue(0.4f);
    bar->setNumberOfSteps(5);
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    bar->setValue(0.3f);
    EXPECT_FLOAT_EQ(bar->value(), 0.25f);
    bar->setValue(2);
    EXPECT_FLOAT_EQ(bar->value(), 1);
    ASSERT_EQ(told.size(), 4u);
    EXPECT_FLOAT_EQ(told[0], 0.4f);
    EXPECT_FLOAT_EQ(told[1], 0.5f);
    EXPECT_FLOAT_EQ(told[2], 0.25f);
    EXPECT_FLOAT_EQ(told[3], 1);
}

// The 400 px bar spans screen x 340..740; a handle of size 0.2 (80 px)
// travels 320 px. Held 10 px right of its centre (x 550) and dragged to
// x 610, its centre goes to 600: its start edge is at 600 - 40 - 340 = 220
// px, value 220 / 320.
TEST_F(ScrollbarTest, DraggingTheHandleMovesTheValue) {
    bar->setSize(0.2f);
    bar->setValue(0.5f);
    PointerEventData e;
    e.pressPosition = {550, 960};
    e.position = e.pressPosition;
    bar->handleBeginDrag(e);
    e.position = {610, 960};
    bar->handleDrag(e);
    EXPECT_NEAR(bar->value(), 220.0f / 320.0f, 1e-5f);
}
