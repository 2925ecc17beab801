#include "engine/ui/charts/RadarChart.h"

#include "engine/core/Serialized.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace engine::ui::charts {

SerieData& Serie::addData(std::vector<float> values, std::string dataName) {
    data.push_back({std::move(dataName), std::move(values)});
    return data.back();
}

RadarChart::RadarChart(const RadarChart& other)
    : Component(other), m_radars(other.m_radars), m_palette(other.m_palette),
      m_animationRestarts(other.m_animationRestarts) {
    for (const auto& s : other.m_series) m_series.push_back(std::make_shared<Serie>(*s));
}

Radar& RadarChart::radar(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_radars.size())
        throw std::out_of_range("RadarChart: no radar " + std::to_string(index) + " (the chart has " +
                                std::to_string(m_radars.size()) + ")");
    return m_radars[static_cast<std::size_t>(index)];
}

Indicator& RadarChart::addIndicator(int radarIndex, std::string name, float min, float max) {
    Radar& r = radar(radarIndex);
    Indicator ind;
    ind.name = std::move(name);
    ind.min = min;
    ind.max = max;
    r.indicators.push_back(std::move(ind));
    return r.indicators.back();
}

Indicator* RadarChart::indicator(int radarIndex, int index) {
    if (radarIndex < 0 || static_cast<std::size_t>(radarIndex) >= m_radars.size()) return nullptr;
    auto& list = m_radars[static_cast<std::size_t>(radarIndex)].indicators;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

void RadarChart::removeAllIndicators() {
    for (auto& r : m_radars) r.indicators.clear();
}

std::shared_ptr<Serie> RadarChart::addSerie(std::string name, bool show) {
    auto s = std::make_shared<Serie>();
    s->name = std::move(name);
    s->show = show;
    m_series.push_back(s);
    return s;
}

std::shared_ptr<Serie> RadarChart::serie(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_series.size()) return nullptr;
    return m_series[static_cast<std::size_t>(index)];
}

void RadarChart::removeAllSeries() { m_series.clear(); }

void RadarChart::setPaletteColor(int index, const Color& color) {
    if (index < 0) throw std::out_of_range("RadarChart: palette colour " + std::to_string(index));
    if (static_cast<std::size_t>(index) >= m_palette.size())
        m_palette.resize(static_cast<std::size_t>(index) + 1, defaultPaletteColor());
    m_palette[static_cast<std::size_t>(index)] = color;
}

namespace {
template <typename V, typename F>
std::vector<V> collect(const std::vector<Radar>& radars, F get) {
    std::vector<V> out;
    out.reserve(radars.size());
    for (const auto& r : radars) out.push_back(get(r));
    return out;
}
template <typename V, typename F>
void spread(std::vector<Radar>& radars, const std::vector<V>& values, F set) {
    if (radars.size() < values.size()) radars.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) set(radars[i], values[i]);
}
} // namespace

std::vector<int> RadarChart::radarShapes() const {
    return collect<int>(m_radars, [](const Radar& r) { return static_cast<int>(r.shape); });
}
void RadarChart::setRadarShapes(std::vector<int> v) {
    for (int shape : v)
        if (shape != 0 && shape != 1)
            throw std::invalid_argument("RadarChart: radar shape " + std::to_string(shape) + " (0 polygon, 1 circle)");
    spread(m_radars, v, [](Radar& r, int shape) { r.shape = static_cast<Radar::Shape>(shape); });
}
std::vector<glm::vec2> RadarChart::radarCenters() const {
    return collect<glm::vec2>(m_radars, [](const Radar& r) { return r.center; });
}
void RadarChart::setRadarCenters(std::vector<glm::vec2> v) {
    spread(m_radars, v, [](Radar& r, const glm::vec2& c) { r.center = c; });
}
std::vector<float> RadarChart::radarRadii() const {
    return collect<float>(m_radars, [](const Radar& r) { return r.radius; });
}
void RadarChart::setRadarRadii(std::vector<float> v) {
    spread(m_radars, v, [](Radar& r, float radius) { r.radius = radius; });
}
std::vector<int> RadarChart::radarSplitNumbers() const {
    return collect<int>(m_radars, [](const Radar& r) { return r.splitNumber; });
}
void RadarChart::setRadarSplitNumbers(std::vector<int> v) {
    spread(m_radars, v, [](Radar& r, int n) { r.splitNumber = n; });
}

} // namespace engine::ui::charts

VESK_SERIALIZED_COMPONENT(engine::ui::charts::RadarChart, "Engine.UI.Charts.RadarChart") {
    using engine::ui::charts::RadarChart;
    fields.add("radarShapes", &RadarChart::radarShapes, &RadarChart::setRadarShapes)
        .add("radarCenters", &RadarChart::radarCenters, &RadarChart::setRadarCenters)
        .add("radarRadii", &RadarChart::radarRadii, &RadarChart::setRadarRadii)
        .add("radarSplitNumbers", &RadarChart::radarSplitNumbers, &RadarChart::setRadarSplitNumbers);
}
