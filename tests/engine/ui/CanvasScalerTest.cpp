// The canvas scaler's three modes on a 1080 x 1920 screen, against values
// worked by hand: the log-space blend of the two axes' scales, expand and
// shrink, and constant physical size by display dots per inch and unit.
#include "UiTestSupport.h"

#include "engine/ui/CanvasScaler.h"

#include <cmath>

using namespace uitest;

namespace {
class Scaler : public UiTest {
protected:
    Scaler() {
        canvas = overlayCanvas("Canvas");
        scaler = canvas->sceneObject()->addComponent<CanvasScaler>();
    }
    ~Scaler() override { Screen::reset(); }
    Canvas* canvas;
    CanvasScaler* scaler;
};
} // namespace

// Reference 800 x 600: the width scales by 1080/800 = 1.35, the height by
// 1920/600 = 3.2. Matching blends log2 of both: 1.35^(1-m) * 3.2^m.
TEST_F(Scaler, ScaleWithScreenSizeBlendsTheAxesInLogSpace) {
    struct Case {
        CanvasScaler::ScreenMatchMode mode;
        float match;
        float scale;
    } const cases[] = {
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.35f},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f, 3.2f},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, 2.078461f},  // sqrt(4.32), not (1.35+3.2)/2
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.25f, 1.675046f}, // exp(.75 ln 1.35 + .25 ln 3.2)
        {CanvasScaler::ScreenMatchMode::Expand, 0.5f, 1.35f},
        {CanvasScaler::ScreenMatchMode::Shrink, 0.5f, 3.2f},
    };
    scaler->setUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->setReferenceResolution({800, 600});
    for (const Case& c : cases) {
        scaler->setScreenMatchMode(c.mode);
        scaler->setMatchWidthOrHeight(c.match);
        scaler->handle();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4) << static_cast<int>(c.mode) << " " << c.match;
    }
}

// One canvas unit is one physical unit long: 320 dpi over the unit's count
// per inch. The canvas's reference pixels per unit follow: 100 * count / 96.
TEST_F(Scaler, ConstantPhysicalSizeDividesTheDisplayDpiByTheUnitsPerInch) {
    struct Case {
        CanvasScaler::Unit unit;
        float dpi;
        float scale;
        float pixelsPerUnit;
    } const cases[] = {
        {CanvasScaler::Unit::Points, 320, 320.0f / 72, 75.0f},
        {CanvasScaler::Unit::Inches, 320, 320.0f, 100.0f / 96},
        {CanvasScaler::Unit::Centimeters, 320, 125.984252f, 2.645833f},
        {CanvasScaler::Unit::Millimeters, 320, 12.598425f, 26.458333f},
        {CanvasScaler::Unit::Picas, 320, 53.333333f, 6.25f},
        // An unknown display density takes the fallback: 96 / 72.
        {CanvasScaler::Unit::Points, 0, 1.333333f, 75.0f},
    };
    scaler->setUiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
    for (const Case& c : cases) {
        Screen::setDpi(c.dpi);
        scaler->setPhysicalUnit(c.unit);
        scaler->handle();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4) << static_cast<int>(c.unit) << " at " << c.dpi;
        EXPECT_NEAR(canvas->referencePixelsPerUnit(), c.pixelsPerUnit, 1e-4) << static_cast<int>(c.unit);
    }
    // Constant pixel size gives the reference pixels per unit as set.
    scaler->setUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    scaler->setScaleFactor(2);
    scaler->handle();
    EXPECT_EQ(canvas->scaleFactor(), 2.0f);
    EXPECT_EQ(canvas->referencePixelsPerUnit(), 100.0f);
}
