/*
 * Maps integer group ids to series of a radar chart and forwards the styling and data calls to
 * them. The methods reach the chart through ChartOrInit and a group's series through GetSerie,
 * which create what is missing, so a script may style a group before or after giving it data. The
 * chart and the dictionary must stay in step: where one is emptied, the other is emptied or
 * replaced too.
 */
#include "ui/views/HexaRadar.h"

#include "script/OrluHelper.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"

#include <stdexcept>
#include <string>

namespace Client::Library::UI {

using engine::ui::charts::RadarChart;
using engine::ui::charts::Serie;

void HexaRadar::InitHexa() {
    RadarChart* chart = getComponent<RadarChart>();
    if (!chart) chart = sceneObject()->addComponent<RadarChart>();
    m_chart = engine::Ref<RadarChart>(chart);
    chart->removeAllSeries();
    chart->removeAllIndicators();
    // A new map rather than a cleared one: whoever still holds the pointer from SeriesDic keeps
    // the old entries.
    m_seriesDic = std::make_shared<std::map<int, std::shared_ptr<Serie>>>();
}

// Lets the other methods work even when they are called before awake has run.
RadarChart& HexaRadar::ChartOrInit() {
    if (!m_chart) InitHexa();
    return *m_chart.get();
}

std::shared_ptr<Serie> HexaRadar::GetSerie(int _groupId) {
    // Must come before the lookup, since InitHexa is what creates the dictionary.
    RadarChart& chart = ChartOrInit();
    if (auto it = m_seriesDic->find(_groupId); it != m_seriesDic->end()) return it->second;
    auto serie = chart.addSerie(std::to_string(_groupId), true);
    serie->radarIndex = _groupId;
    (*m_seriesDic)[_groupId] = serie;
    return serie;
}

void HexaRadar::AddIndicator(int _groupId, int _index, const std::string& _name, int _min, int _max,
                             const std::optional<std::string>& _nameColor, int _nameSize) {
    RadarChart& chart = ChartOrInit();
    // Appended before the lookup so that _index can name the new indicator. If the lookup then
    // throws, the appended indicator stays on the radar.
    chart.addIndicator(_groupId, _name, static_cast<float>(_min), static_cast<float>(_max));
    auto* indicator = chart.indicator(_groupId, _index);
    if (!indicator)
        throw std::out_of_range("HexaRadar.AddIndicator: radar " + std::to_string(_groupId) + " has no indicator " +
                                std::to_string(_index));
    indicator->nameStyle.font = m_font;
    if (_nameColor && !_nameColor->empty()) indicator->nameStyle.color = OrluHelper::HexToColor(_nameColor);
    if (_nameSize > 0) indicator->nameStyle.fontSize = _nameSize;
}

void HexaRadar::SetSerieAnimation(int _groupId, bool _enableAnimation, float _dataChangeDuration, float _fadeInDuration,
                                  float _fadeOutDuration) {
    auto serie = GetSerie(_groupId);
    serie->animation.enabled = _enableAnimation;
    serie->animation.dataChangeDuration = _dataChangeDuration;
    serie->animation.fadeInDuration = _fadeInDuration;
    serie->animation.fadeOutDuration = _fadeOutDuration;
}

void HexaRadar::SetAreaInfo(int _groupId, const std::optional<std::string>& _lineColor, bool _showLine,
                            const std::optional<std::string>& _areaColor) {
    auto serie = GetSerie(_groupId);
    // The area colour is written to the chart's palette under the group id, not to the series.
    ChartOrInit().setPaletteColor(_groupId, OrluHelper::HexToColor(_areaColor));
    // When the outline is hidden, the series keeps the line colour it had.
    if (_showLine) serie->lineStyle.color = engine::toColor32(OrluHelper::HexToColor(_lineColor));
    serie->lineStyle.show = _showLine;
}

void HexaRadar::SetSymbolInfo(int _groupId, const std::optional<std::string>& _showColor, bool _show, int _pointType) {
    // Checked before GetSerie, so a refused type neither creates a series nor changes an existing
    // symbol.
    if (_pointType < 0 || _pointType > 5)
        throw std::invalid_argument("HexaRadar.SetSymbolInfo: symbol type " + std::to_string(_pointType) + " (0 to 5)");
    auto serie = GetSerie(_groupId);
    serie->symbol.show = _show;
    serie->symbol.type = static_cast<engine::ui::charts::SymbolType>(_pointType);
    serie->symbol.color = OrluHelper::HexToColor(_showColor);
}

void HexaRadar::SetDataPlay(int _groupId, const std::vector<float>& _values,
                            const std::optional<std::string>& _dataName) {
    // The data goes in before the restart so that the animation plays with it. An absent name
    // becomes an empty one.
    GetSerie(_groupId)->addData(_values, _dataName.value_or(""));
    ChartOrInit().restartAnimation();
}

void HexaRadar::Clear() {
    RadarChart& chart = ChartOrInit();
    chart.removeAllSeries();
    chart.removeAllIndicators();
    // Without this, GetSerie would go on returning series that the chart no longer holds.
    m_seriesDic->clear();
}

} // namespace Client::Library::UI

// Only the font is registered; awake sets up the chart and the dictionary again.
VESK_SERIALIZED_COMPONENT(Client::Library::UI::HexaRadar, "Client.Library.UI.HexaRadar") {
    fields.add("m_font", &Client::Library::UI::HexaRadar::m_font);
}
