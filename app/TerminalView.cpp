/*
 * Compares the texts in the world with those remembered from the last look, prints the changes and
 * gives the shown buttons keys. look refreshes the buttons and their keys first, so a caption
 * printed in the same pass shows its current key. Texts and keys are remembered by path, not by
 * object, so they carry over when an object is rebuilt under the same names.
 */
#include "TerminalView.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

#include <cctype>
#include <cstdio>
#include <regex>
#include <set>

namespace vesk_app {

namespace {

// The percentage a text ends with; -1 when none.
double percentOf(const std::string& text) {
    // The percentage must end the text: "Loading 42.5 %" gives 42.5, "50% of files" gives -1.
    static const std::regex percent(R"(([0-9]+(\.[0-9]+)?)\s*%\s*$)");
    std::smatch m;
    if (!std::regex_search(text, m, percent)) return -1;
    double p = std::stod(m[1].str());
    return p < 0 ? 0 : (p > 100 ? 100 : p);
}

// Needs p at 100 or below, or the count of dots turns negative. For 42 it is 12.6 + 0.5, cut to 13
// '#' and 17 dots.
std::string bar(double p) {
    if (p < 0) return {};
    const int width = 30, filled = static_cast<int>(p / 100.0 * width + 0.5);
    return " [" + std::string(filled, '#') + std::string(width - filled, '.') + "]";
}

// toupper is undefined for negative values, which bytes of non-ASCII text can be where char is
// signed.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Keys to try for a button, best first: the first letter of its caption,
// the first letter of its object's name, the other letters of its caption,
// then the digits.
std::string candidates(const ShownButton& b) {
    // Caption "Retry" on an object "RetryBtn" gives "RETY123456789". A caption without Latin
    // letters falls back to the object's name and the digits.
    std::string out;
    auto add = [&out](char c) {
        if (out.find(c) == std::string::npos) out += c;
    };
    for (char c : b.label)
        if (letter(c)) {
            add(upper(c));
            break;
        }
    if (b.object)
        for (char c : b.object->name())
            if (letter(c)) {
                add(upper(c));
                break;
            }
    for (char c : b.label)
        if (letter(c)) add(upper(c));
    for (char c = '1'; c <= '9'; ++c) add(c);
    return out;
}

} // namespace

void TerminalView::assignKeys() {
    std::map<std::string, char> kept;
    std::set<char> used;
    // Buttons still shown keep their keys before new ones choose, so a key does not change under
    // the player's finger.
    for (const auto& b : m_buttons)
        if (auto it = m_keys.find(b.path); it != m_keys.end() && !used.count(it->second)) {
            kept[b.path] = it->second;
            used.insert(it->second);
        }
    for (const auto& b : m_buttons) {
        if (kept.count(b.path)) continue;
        // A button whose candidates are all taken gets no entry, and keyOf returns 0 for it.
        for (char c : candidates(b))
            if (!used.count(c)) {
                kept[b.path] = c;
                used.insert(c);
                break;
            }
    }
    m_keys = std::move(kept);
}

char TerminalView::keyOf(const ShownButton& b) const {
    auto it = m_keys.find(b.path);
    return it == m_keys.end() ? 0 : it->second;
}

const ShownButton* TerminalView::buttonOfKey(char key) const {
    const char k = upper(key);
    for (const auto& b : m_buttons)
        if (keyOf(b) == k) return &b;
    return nullptr;
}

void TerminalView::look() {
    m_buttons = shownButtons();
    if (m_showKeys) assignKeys();
    std::set<std::string> seen;
    for (auto* text : engine::World::instance().findObjectsOfType<engine::ui::Text>()) {
        auto* so = text->sceneObject();
        if (!so || !text->enabled()) continue;
        std::string panel;
        const std::string path = pathOf(so, &panel);
        // Noted before the early exits below, or an unchanged text would be forgotten at the end
        // of the look.
        seen.insert(path);
        const std::string& now = text->text();
        auto it = m_shown.find(path);
        if (it != m_shown.end() && it->second == now) continue;
        // A progress text is printed in steps of 5 %, and at its end.
        const double p = percentOf(now);
        if (it != m_shown.end() && p >= 0 && p < 100) {
            const double was = percentOf(it->second);
            // A skipped step leaves m_shown alone, so small steps add up: after 40 %, 43 % is
            // passed over and 45 % is printed. A fall in the value is printed at once.
            if (was >= 0 && p >= was && p - was < 5) continue;
        }
        m_shown[path] = now;
        // An emptied text is remembered but not printed, so the same words print again when they
        // return.
        if (now.empty()) continue;
        const std::string who = panel.empty() ? so->name() : panel;
        if (auto* button = buttonAbove(so)) {
            char key = 0;
            if (m_showKeys)
                for (const auto& b : m_buttons)
                    if (b.object.get() == button) key = keyOf(b);
            emit("[" + who + "] [" + (key ? std::string(1, key) : std::string()) + " " + now + (key ? "]" : " ]"));
        } else {
            emit("[" + who + "] " + now + bar(p));
        }
    }
    // Forgets texts that are gone, so a panel opened again prints its texts anew.
    for (auto it = m_shown.begin(); it != m_shown.end();)
        it = seen.count(it->first) ? std::next(it) : m_shown.erase(it);
}

void TerminalView::emit(const std::string& line) {
    if (m_print) {
        std::printf("%s\n", line.c_str());
        // Output to a pipe or file is buffered, and would otherwise appear late.
        std::fflush(stdout);
    }
    // Called even when printing is off, so --until still sees the texts under --quiet.
    if (m_onLine) m_onLine(line);
}

} // namespace vesk_app
