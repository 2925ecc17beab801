#pragma once
// What a player would see, on the terminal: at each look the texts of the
// shown panels are compared with the last look's, and a changed or new text
// is printed with its panel's name ("[UIHealthAdvice] ..."); the caption of a
// button shows as "[ label ]", or "[R label]" with the key that presses it
// when keys are read. A text ending in a percentage also gets a bar. The
// host looks before each log line and at the end of each frame, so texts
// print in order with the log lines around them. Main thread only.
#include "Buttons.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vesk_app {

class TerminalView {
public:
    // print: write the lines; each line also goes to onLine. showKeys: the
    // buttons get keys, shown in their brackets.
    TerminalView(bool print, bool showKeys, std::function<void(const std::string&)> onLine)
        : m_print(print), m_showKeys(showKeys), m_onLine(std::move(onLine)) {}
    // One look at the screen; prints what changed.
    void look();
    // The buttons of the last look, and the key of each (0: none).
    const std::vector<ShownButton>& buttons() const { return m_buttons; }
    char keyOf(const ShownButton& button) const;
    // The shown button a key presses (case-insensitive), or null.
    const ShownButton* buttonOfKey(char key) const;

private:
    void assignKeys();
    void emit(const std::string& line);
    bool m_print;
    bool m_showKeys;
    std::function<void(const std::string&)> m_onLine;
    std::map<std::string, std::string> m_shown; // widget path -> text
    std::vector<ShownButton> m_buttons;
    std::map<std::string, char> m_keys; // button path -> key
};

} // namespace vesk_app
