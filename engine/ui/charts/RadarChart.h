#pragma once
// RadarChart: the state of a radar chart on a UI object, nothing drawn.
// Radars are the polygon (or circle) frames with their named axes, the
// indicators; series are the sets of values shown on one radar, each with
// its outline, corner symbols, appear and change animation and data items;
// the palette gives series their area colours by number. A chart restarts
// its animation on request (the restart count tells how often).
//
// The radars come with the object's template; code adds and removes
// indicators and series. Series are held by shared pointer, so a series
// handed out stays valid (though detached) after the chart drops it.
// Main thread only.
#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/render/Font.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine::ui::charts {

struct NameStyle {
    std::shared_ptr<Font> font; // null: the chart's default font
    Color color{0.2f, 0.2f, 0.2f, 1.0f};
    int fontSize = 18;
};

struct Indicator {
    std::string name;
    float min = 0;
    float max = 0;
    NameStyle nameStyle;
};

struct Radar {
    enum class Shape { Polygon = 0, Circle = 1 };
    Shape shape = Shape::Polygon;
    glm::vec2 center{0.5f, 0.5f}; // in the chart's rectangle, 0..1
    float radius = 0.35f;         // part of the rectangle's smaller side
    int splitNumber = 5;          // rings of the frame
    std::vector<Indicator> indicators;
};

enum class SymbolType { EmptyCircle = 0, Circle = 1, Rect = 2, Triangle = 3, Diamond = 4, None = 5 };

struct SerieSymbol {
    bool show = true;
    SymbolType type = SymbolType::EmptyCircle;
    Color color{0, 0, 0, 0}; // transparent: the series' palette colour
    float size = 6;
};

struct LineStyle {
    bool show = true;
    Color32 color{0, 0, 0, 0}; // transparent: the series' palette colour
    float width = 2;
};

// Durations in seconds, as given.
struct SerieAnimation {
    bool enabled = true;
    float dataChangeDuration = 0.5f;
    float fadeInDuration = 1.0f;
    float fadeOutDuration = 1.0f;
};

struct SerieData {
    std::string name;
    std::vector<float> values; // one per indicator, in indicator order
};

struct Serie {
    std::string name;
    bool show = true;
    int radarIndex = 0;
    SerieAnimation animation;
    LineStyle lineStyle;
    SerieSymbol symbol;
    std::vector<SerieData> data;

    SerieData& addData(std::vector<float> values, std::string dataName);
};

class RadarChart : public Component {
public:
    RadarChart() = default;
    // A copy (an instantiated object) gets copies of the series.
    RadarChart(const RadarChart& other);

    std::vector<Radar>& radars() { return m_radars; }
    const std::vector<Radar>& radars() const { return m_radars; }
    // The radar of that number; throws std::out_of_range when there is none.
    Radar& radar(int index);

    // Appends an indicator to a radar (std::out_of_range when it has no such radar).
    Indicator& addIndicator(int radarIndex, std::string name, float min, float max);
    // The indicator at a position of a radar; null when either is missing.
    Indicator* indicator(int radarIndex, int index);
    // Removes the indicators of every radar; the radars stay.
    void removeAllIndicators();

    const std::vector<std::shared_ptr<Serie>>& series() const { return m_series; }
    // Appends a new series named name.
    std::shared_ptr<Serie> addSerie(std::string name, bool show = true);
    // The series at a position; null when there is none.
    std::shared_ptr<Serie> serie(int index) const;
    void removeAllSeries();

    // Area colours by series number. Setting a number past the end grows the
    // palette, the new numbers before it taking the default colour.
    const std::vector<Color>& palette() const { return m_palette; }
    void setPaletteColor(int index, const Color& color);
    static Color defaultPaletteColor() { return {0.36f, 0.6f, 0.9f, 1.0f}; }

    // Plays the appear animation of every series again.
    void restartAnimation() { ++m_animationRestarts; }
    int animationRestarts() const { return m_animationRestarts; }

    // The template's radar frames, one entry per radar (the number of radars
    // is the longest of the four lists; a shorter list leaves the rest as
    // they are).
    std::vector<int> radarShapes() const;
    void setRadarShapes(std::vector<int> v);
    std::vector<glm::vec2> radarCenters() const;
    void setRadarCenters(std::vector<glm::vec2> v);
    std::vector<float> radarRadii() const;
    void setRadarRadii(std::vector<float> v);
    std::vector<int> radarSplitNumbers() const;
    void setRadarSplitNumbers(std::vector<int> v);

private:
    std::vector<Radar> m_radars;
    std::vector<std::shared_ptr<Serie>> m_series;
    std::vector<Color> m_palette;
    int m_animationRestarts = 0;
};

} // namespace engine::ui::charts
