#include "engine/ui/Text.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUIText) {
    using namespace engine::ui;
    lua.enumeration<TextAnchor>("Engine.UI.TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                                         {"UpperCenter", TextAnchor::UpperCenter},
                                                         {"UpperRight", TextAnchor::UpperRight},
                                                         {"MiddleLeft", TextAnchor::MiddleLeft},
                                                         {"MiddleCenter", TextAnchor::MiddleCenter},
                                                         {"MiddleRight", TextAnchor::MiddleRight},
                                                         {"LowerLeft", TextAnchor::LowerLeft},
                                                         {"LowerCenter", TextAnchor::LowerCenter},
                                                         {"LowerRight", TextAnchor::LowerRight}});
    lua.enumeration<HorizontalWrapMode>("Engine.UI.HorizontalWrapMode", {{"Wrap", HorizontalWrapMode::Wrap},
                                                                         {"Overflow", HorizontalWrapMode::Overflow}});
    lua.enumeration<VerticalWrapMode>("Engine.UI.VerticalWrapMode", {{"Truncate", VerticalWrapMode::Truncate},
                                                                     {"Overflow", VerticalWrapMode::Overflow}});
    lua.enumeration<FontStyle>("Engine.UI.FontStyle", {{"Normal", FontStyle::Normal},
                                                       {"Bold", FontStyle::Bold},
                                                       {"Italic", FontStyle::Italic},
                                                       {"BoldAndItalic", FontStyle::BoldAndItalic}});
    lua.bindClass<engine::Font>("Engine.Font").base<engine::Object>();
    lua.bindClass<Text>("Engine.UI.Text")
        .base<Graphic>()
        .property(
            "text", [](const Text& t) { return t.text(); }, &Text::setText)
        .property("font", &Text::font, &Text::setFont)
        .property("fontSize", &Text::fontSize, &Text::setFontSize)
        .property("fontStyle", &Text::fontStyle, &Text::setFontStyle)
        .property("lineSpacing", &Text::lineSpacing, &Text::setLineSpacing)
        .property("supportRichText", &Text::supportRichText, &Text::setSupportRichText)
        .property("alignment", &Text::alignment, &Text::setAlignment)
        .property("horizontalOverflow", &Text::horizontalOverflow, &Text::setHorizontalOverflow)
        .property("verticalOverflow", &Text::verticalOverflow, &Text::setVerticalOverflow)
        .property("resizeTextForBestFit", &Text::resizeTextForBestFit, &Text::setResizeTextForBestFit)
        .property("resizeTextMinSize", &Text::resizeTextMinSize, &Text::setResizeTextMinSize)
        .property("resizeTextMaxSize", &Text::resizeTextMaxSize, &Text::setResizeTextMaxSize)
        .property("preferredWidth", &Text::preferredWidth)
        .property("preferredHeight", &Text::preferredHeight)
        .property("lineCount", &Text::lineCount);
}
} // namespace
