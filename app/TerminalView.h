#pragma once
// What a player would see, on the terminal: each frame the texts of the
// shown panels are compared with the last frame's, and a changed or new
// text is printed with its panel's name ("[UIHealthAdvice] ..."); a button
// shows as "[ label ]". A text ending in a percentage also gets a bar.
#include <functional>
#include <map>
#include <string>

namespace vesk_app {

class TerminalView {
public:
    // print: write the lines; each line also goes to onLine.
    TerminalView(bool print, std::function<void(const std::string&)> onLine)
        : m_print(print), m_onLine(std::move(onLine)) {}
    // One look at the screen; prints what changed.
    void frame();

private:
    void emit(const std::string& line);
    bool m_print;
    std::function<void(const std::string&)> m_onLine;
    std::map<std::string, std::string> m_shown; // widget path -> text
};

} // namespace vesk_app
