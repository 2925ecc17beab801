#pragma once
// The hexagonal radar view: the scripts' facade over the radar chart on the
// same object (engine/ui/charts). A group is an integer id: group g puts its
// indicators on the chart's radar g and owns one series bound to that
// radar, made on first use and named after the id. The scripts add a
// group's indicators in order, style its series (animation, area and
// outline colours, corner symbols), then hand it one value per indicator.
// Colour texts are parsed as OrluHelper.HexToColor does (what does not parse
// is transparent black). Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Font.h"
#include "engine/ui/charts/RadarChart.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Client::Library::UI {

class HexaRadar : public engine::Component {
public:
    // Font of every indicator name added afterwards.
    std::shared_ptr<engine::Font> m_font;

    // Takes (or adds) the chart, removes its series and every radar's
    // indicators (the radars stay) and starts a new group dictionary. Also
    // runs when the component is created.
    void InitHexa();
    // Appends an indicator to radar _groupId, then styles the indicator at
    // _index of that radar: the font, the name colour unless _nameColor is
    // empty or absent, the font size when _nameSize > 0. A radar or index
    // the chart does not have throws std::out_of_range.
    void AddIndicator(int _groupId, int _index, const std::string& _name, int _min, int _max,
                      const std::optional<std::string>& _nameColor, int _nameSize);
    void SetSerieAnimation(int _groupId, bool _enableAnimation, float _dataChangeDuration, float _fadeInDuration,
                           float _fadeOutDuration);
    // The palette colour _groupId becomes _areaColor; the outline shows when
    // _showLine, and only then takes _lineColor.
    void SetAreaInfo(int _groupId, const std::optional<std::string>& _lineColor, bool _showLine,
                     const std::optional<std::string>& _areaColor);
    // _pointType: 0 empty circle, 1 circle, 2 rectangle, 3 triangle, 4
    // diamond, 5 none; another value throws std::invalid_argument.
    void SetSymbolInfo(int _groupId, const std::optional<std::string>& _showColor, bool _show, int _pointType);
    // Adds one data item (one value per indicator) to the group's own series,
    // made when the group has none yet, and restarts the chart's animation.
    void SetDataPlay(int _groupId, const std::vector<float>& _values, const std::optional<std::string>& _dataName);
    // Removes the series and indicators as InitHexa does and empties the
    // dictionary in place.
    void Clear();

    engine::ui::charts::RadarChart* Chart() const { return m_chart.get(); }
    const std::shared_ptr<std::map<int, std::shared_ptr<engine::ui::charts::Serie>>>& SeriesDic() const {
        return m_seriesDic;
    }

    void awake() override { InitHexa(); }

private:
    engine::ui::charts::RadarChart& ChartOrInit();
    std::shared_ptr<engine::ui::charts::Serie> GetSerie(int _groupId);

    engine::Ref<engine::ui::charts::RadarChart> m_chart;
    std::shared_ptr<std::map<int, std::shared_ptr<engine::ui::charts::Serie>>> m_seriesDic;
};

} // namespace Client::Library::UI
