// The radar chart's state: radars from a template, indicators added and
// removed, series with their styles and data, the palette, animation restarts.
#include "UiTestSupport.h"

#include "engine/core/ObjectTemplate.h"
#include "engine/ui/charts/RadarChart.h"

#include <stdexcept>

using namespace uitest;
using engine::ui::charts::RadarChart;

namespace {
// Checks the chart as plain state, without drawing it: once read from a template, once built by
// calls. Radars come from parallel lists matched by index, with the list of centres giving their
// number here. Indicators belong to a radar, series and palette to the chart. Looking up a missing
// indicator or series gives null, while asking for a missing radar or changing one throws.
class RadarCharts : public UiTest {};
} // namespace

TEST_F(RadarCharts, RadarsComeWithTheTemplate) {
    auto t = engine::ObjectTemplate::read(R"({"version": 1, "root": {"name": "Hexa",
        "transform": {"type": "Engine.UI.RectTransform"},
        "components": [{"type": "Engine.UI.Charts.RadarChart", "fields": {
            "radarCenters": [[0.5, 0.5], [0.25, 0.75]], "radarRadii": [0.4], "radarSplitNumbers": [3, 6],
            "radarShapes": [0, 1]}}]}})",
                                          {}, "Hexa");
    auto* chart = t->instantiate()->getComponent<RadarChart>();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->radars().size(), 2u);
    EXPECT_EQ(chart->radar(1).center, glm::vec2(0.25f, 0.75f));
    EXPECT_FLOAT_EQ(chart->radar(0).radius, 0.4f);
    EXPECT_FLOAT_EQ(chart->radar(1).radius, 0.35f); // the default: its list is shorter
    EXPECT_EQ(chart->radar(1).splitNumber, 6);
    // Shapes are stored as numbers, and 1 reads as the circle.
    EXPECT_EQ(chart->radar(1).shape, engine::ui::charts::Radar::Shape::Circle);
    EXPECT_THROW(chart->radar(2), std::out_of_range);

    // 2 is no shape. The error may come from reading or from instantiating, as both are inside the
    // check.
    EXPECT_THROW(engine::ObjectTemplate::read(R"({"version": 1, "root": {"name": "Bad",
        "components": [{"type": "Engine.UI.Charts.RadarChart", "fields": {"radarShapes": [2]}}]}})",
                                              {}, "Bad")
                     ->instantiate(),
                 engine::TemplateError);
}

TEST_F(RadarCharts, IndicatorsSeriesAndPalette) {
    auto* chart = rectObject("Hexa")->addComponent<RadarChart>();
    // Two centres make two radars, so index 1 is valid below and index 2 is not.
    chart->setRadarCenters({{0.5f, 0.5f}, {0.5f, 0.5f}});
    chart->addIndicator(1, "力量", 0, 100);
    chart->addIndicator(1, "速度", 10, 50);
    EXPECT_EQ(chart->indicator(1, 1)->name, "速度");
    EXPECT_FLOAT_EQ(chart->indicator(1, 1)->min, 10);
    // Null in three ways: past the last indicator, in a radar that has none, and in a radar that
    // does not exist.
    EXPECT_EQ(chart->indicator(1, 2), nullptr);
    EXPECT_EQ(chart->indicator(0, 0), nullptr);
    EXPECT_EQ(chart->indicator(5, 0), nullptr);
    EXPECT_THROW(chart->addIndicator(2, "x", 0, 1), std::out_of_range);

    auto s = chart->addSerie("0");
    s->addData({1, 2}, "first");
    auto s2 = chart->addSerie("1", false);
    EXPECT_EQ(chart->serie(1), s2);
    EXPECT_FALSE(chart->serie(1)->show);
    EXPECT_EQ(chart->serie(2), nullptr);
    EXPECT_EQ(chart->serie(-1), nullptr);

    chart->setPaletteColor(2, engine::Color(1, 0, 0, 1));
    // Setting index 2 leaves a palette of three; slot 0, never set, holds the default colour.
    ASSERT_EQ(chart->palette().size(), 3u);
    EXPECT_EQ(chart->palette()[0], RadarChart::defaultPaletteColor());
    EXPECT_EQ(chart->palette()[2], engine::Color(1, 0, 0, 1));
    EXPECT_THROW(chart->setPaletteColor(-1, engine::Color()), std::out_of_range);

    // A copy holds copies of the series.
    auto* copy = engine::instantiate(*chart);
    ASSERT_EQ(copy->series().size(), 2u);
    EXPECT_NE(copy->serie(0), s);
    EXPECT_EQ(copy->serie(0)->data.at(0).name, "first");

    chart->removeAllIndicators();
    chart->removeAllSeries();
    // Removing the indicators empties the radars but keeps them.
    EXPECT_EQ(chart->radars().size(), 2u);
    EXPECT_TRUE(chart->radar(1).indicators.empty());
    EXPECT_TRUE(chart->series().empty());
    EXPECT_EQ(s->data.size(), 1u); // a series handed out stays valid
    chart->restartAnimation();
    chart->restartAnimation();
    // Two calls in a row count as two restarts; they are not merged.
    EXPECT_EQ(chart->animationRestarts(), 2);
}
