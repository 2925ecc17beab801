// The hexagonal radar view from Lua: groups with one series each on their
// own radar, indicators styled as they are added, colours parsed from texts,
// data handed to the group's own series, Clear and InitHexa.
#include "support/framework/LuaHostFixture.h"

#include "ui/views/HexaRadar.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/charts/RadarChart.h"

#include <gtest/gtest.h>

using Client::Library::UI::HexaRadar;
using engine::Color;
using engine::Color32;
using engine::ui::charts::RadarChart;
using engine::ui::charts::SymbolType;

namespace {

// Drives a HexaRadar from Lua and reads the outcome back in C++ from the RadarChart on the same
// object. The first argument of the styling and data calls is a group number: it picks the radar,
// the palette slot and the name of the group's series. SeriesDic finds a series by that number,
// while the chart lists its series in the order they were made, so the two can disagree. The
// radars and a stray series must be in place before the view is added, because creation clears
// series but keeps radars.
class HexaRadars : public vesk::testing::LuaHostTest {
protected:
    HexaRadars() {
        initHost();
        auto* so = engine::SceneObject::create<engine::ui::RectTransform>("Radar");
        chart = so->addComponent<RadarChart>();
        chart->setRadarCenters({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}); // three radars, as a template gives them
        chart->addSerie("left over");
        hexa = so->addComponent<HexaRadar>();
        font = std::make_shared<engine::Font>("RadarFont");
        lua().setGlobal("hexa", hexa);
        lua().setGlobal("font", font);
    }
    RadarChart* chart;
    HexaRadar* hexa;
    std::shared_ptr<engine::Font> font;
};

} // namespace

TEST_F(HexaRadars, CreationClearsTheChartsSeries) {
    EXPECT_TRUE(chart->series().empty());
    EXPECT_EQ(hexa->Chart(), chart);
    EXPECT_EQ(chart->radars().size(), 3u);
}

TEST_F(HexaRadars, IndicatorsTakeTheFontAndOnlyTheStylesGiven) {
    // Group 1 is used so that radar 0 can show nothing leaked into it. A nil colour and the sizes
    // 0 and -1 leave the defaults, while 24 is applied; the font goes to the indicator whatever
    // else is given.
    check(R"(
        hexa.m_font = font
        hexa:AddIndicator(1, 0, '攻击', 0, 100, '', 0)
        hexa:AddIndicator(1, 1, '防御', 10, 90, '#FF8000', 24)
        hexa:AddIndicator(1, 2, '速度', -5, 5, nil, -1)
    )");
    const auto& list = chart->radar(1).indicators;
    ASSERT_EQ(list.size(), 3u);
    const engine::ui::charts::NameStyle defaults;
    EXPECT_EQ(list[0].name, "攻击");
    EXPECT_EQ(list[0].max, 100);
    EXPECT_EQ(list[0].nameStyle.font, font);
    EXPECT_EQ(list[0].nameStyle.color, defaults.color);
    EXPECT_EQ(list[0].nameStyle.fontSize, defaults.fontSize);
    EXPECT_EQ(list[1].min, 10);
    // Hex 80 is 128, hence 128/255 for green; a text without alpha digits comes out opaque.
    EXPECT_EQ(list[1].nameStyle.color, Color(1, 128 / 255.0f, 0, 1));
    EXPECT_EQ(list[1].nameStyle.fontSize, 24);
    EXPECT_EQ(list[2].nameStyle.color, defaults.color);
    EXPECT_EQ(list[2].min, -5);
    EXPECT_TRUE(chart->radar(0).indicators.empty());
    // The fixture has radars 0 to 2, so 3 is refused. Radar 0 holds no indicators yet, so index 4
    // on it is refused too.
    EXPECT_NE(errorOf("hexa:AddIndicator(3, 0, 'x', 0, 1, '', 0)").find("no radar 3"), std::string::npos);
    EXPECT_NE(errorOf("hexa:AddIndicator(0, 4, 'x', 0, 1, '', 0)").find("has no indicator 4"), std::string::npos);
}

TEST_F(HexaRadars, StylingAGroupTwiceMakesOneSeries) {
    check(R"(
        hexa:SetSerieAnimation(2, false, 0.3, 0.6, 0.9)
        hexa:SetAreaInfo(2, '#FF0000FF', true, '#00FF0080')
        hexa:SetSymbolInfo(2, '#0000FF', true, 3)
    )");
    ASSERT_EQ(chart->series().size(), 1u);
    const auto& s = *chart->serie(0);
    EXPECT_EQ(s.name, "2");
    EXPECT_EQ(s.radarIndex, 2);
    EXPECT_TRUE(s.show);
    EXPECT_FALSE(s.animation.enabled);
    EXPECT_FLOAT_EQ(s.animation.dataChangeDuration, 0.3f);
    EXPECT_FLOAT_EQ(s.animation.fadeInDuration, 0.6f);
    EXPECT_FLOAT_EQ(s.animation.fadeOutDuration, 0.9f);
    // The second colour text goes to the palette slot of the group, the first to the outline
    // below.
    EXPECT_EQ(chart->palette().at(2), Color(0, 1, 0, 128 / 255.0f));
    EXPECT_TRUE(s.lineStyle.show);
    EXPECT_EQ(s.lineStyle.color, (Color32{255, 0, 0, 255}));
    EXPECT_TRUE(s.symbol.show);
    EXPECT_EQ(s.symbol.type, SymbolType::Triangle);
    EXPECT_EQ(s.symbol.color, Color(0, 0, 1, 1));
    // Type 3 gave a triangle above; 6 is refused with an error that names the number.
    EXPECT_NE(errorOf("hexa:SetSymbolInfo(2, '#000', true, 6)").find("symbol type 6"), std::string::npos);
}

TEST_F(HexaRadars, AHiddenOutlineKeepsItsColour) {
    check("hexa:SetAreaInfo(0, '#FFFFFF', false, 'not a colour')");
    const auto& s = *chart->serie(0);
    EXPECT_FALSE(s.lineStyle.show);
    EXPECT_EQ(s.lineStyle.color, engine::ui::charts::LineStyle().color);
    // The palette is written even so, with fully transparent black.
    EXPECT_EQ(chart->palette().at(0), Color(0, 0, 0, 0)); // a text that does not parse
}

TEST_F(HexaRadars, DataGoesToTheGroupsOwnSeries) {
    // Styled in this order, group 1 sits at position 0 of the chart's list and group 0 at position
    // 1. A lookup by position would put 'mine' into group 0, whose data must stay empty.
    check(R"(
        hexa:SetAreaInfo(1, '#111111', true, '#222222')   -- series 1 first,
        hexa:SetAreaInfo(0, '#333333', true, '#444444')   -- then series 0
        hexa:SetDataPlay(1, {10, 20, 30}, 'mine')
        hexa:SetDataPlay(2, {5}, 'new group')
    )");
    ASSERT_EQ(chart->series().size(), 3u);
    const auto& dic = *hexa->SeriesDic();
    ASSERT_EQ(dic.at(1)->data.size(), 1u);
    EXPECT_EQ(dic.at(1)->data[0].name, "mine");
    EXPECT_EQ(dic.at(1)->data[0].values, (std::vector<float>{10, 20, 30}));
    EXPECT_TRUE(dic.at(0)->data.empty());
    EXPECT_EQ(dic.at(2)->name, "2");
    EXPECT_EQ(dic.at(2)->data.at(0).values, (std::vector<float>{5}));
    // One restart for each SetDataPlay call; the two SetAreaInfo calls add none.
    EXPECT_EQ(chart->animationRestarts(), 2);
}

TEST_F(HexaRadars, ClearEmptiesTheDictionaryInPlaceAndInitHexaMakesANewOne) {
    check("hexa:AddIndicator(0, 0, 'a', 0, 1, '', 0)\nhexa:SetSymbolInfo(0, '#FFF', false, 5)");
    // Taken before Clear, so the later comparisons can tell the same dictionary emptied from a new
    // one put in its place.
    const auto dictionary = hexa->SeriesDic();
    check("hexa:Clear()");
    EXPECT_EQ(hexa->SeriesDic(), dictionary);
    EXPECT_TRUE(dictionary->empty());
    EXPECT_TRUE(chart->series().empty());
    EXPECT_TRUE(chart->radar(0).indicators.empty());
    EXPECT_EQ(chart->radars().size(), 3u);
    // A cleared group can be styled again and gets a fresh series under its own number.
    check("hexa:SetSerieAnimation(0, true, 1, 1, 1)");
    ASSERT_EQ(chart->series().size(), 1u);
    EXPECT_EQ(chart->serie(0)->name, "0");
    check("hexa:InitHexa()");
    EXPECT_NE(hexa->SeriesDic(), dictionary);
    EXPECT_TRUE(chart->series().empty());
}
