#include "TerminalView.h"

#include "core/UIBase.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <cstdio>
#include <regex>
#include <set>

namespace vesk_app {

namespace {

// "Canvas/UIUpdate(Clone)/Status" and the panel's name ("UIUpdate").
std::string pathOf(engine::SceneObject* so, std::string& panel) {
    std::string path;
    for (engine::Transform* t = so->transform(); t; t = t->parent()) {
        std::string name = t->sceneObject() ? t->sceneObject()->name() : "?";
        path = path.empty() ? name : name + "/" + path;
        if (auto* so2 = t->sceneObject(); so2 && panel.empty())
            if (auto* ui = so2->getComponent<Client::Library::UIBase>(); ui && !ui->m_uiName.empty()) panel = ui->m_uiName;
    }
    return path;
}

// The percentage a text ends with; -1 when none.
double percentOf(const std::string& text) {
    static const std::regex percent(R"(([0-9]+(\.[0-9]+)?)\s*%\s*$)");
    std::smatch m;
    if (!std::regex_search(text, m, percent)) return -1;
    double p = std::stod(m[1].str());
    return p < 0 ? 0 : (p > 100 ? 100 : p);
}

std::string bar(double p) {
    if (p < 0) return {};
    const int width = 30, filled = static_cast<int>(p / 100.0 * width + 0.5);
    return " [" + std::string(filled, '#') + std::string(width - filled, '.') + "]";
}

bool underButton(engine::SceneObject* so) {
    for (engine::Transform* t = so->transform(); t; t = t->parent())
        if (t->sceneObject() && t->sceneObject()->getComponent<engine::ui::Button>()) return true;
    return false;
}

} // namespace

void TerminalView::frame() {
    std::set<std::string> seen;
    for (auto* text : engine::World::instance().findObjectsOfType<engine::ui::Text>()) {
        auto* so = text->sceneObject();
        if (!so || !text->enabled()) continue;
        std::string panel;
        const std::string path = pathOf(so, panel);
        seen.insert(path);
        const std::string& now = text->text();
        auto it = m_shown.find(path);
        if (it != m_shown.end() && it->second == now) continue;
        // A progress text is printed in steps of 5 %, and at its end.
        const double p = percentOf(now);
        if (it != m_shown.end() && p >= 0 && p < 100) {
            const double was = percentOf(it->second);
            if (was >= 0 && p >= was && p - was < 5) continue;
        }
        m_shown[path] = now;
        if (now.empty()) continue;
        const std::string who = panel.empty() ? so->name() : panel;
        if (underButton(so)) emit("[" + who + "] [ " + now + " ]");
        else emit("[" + who + "] " + now + bar(p));
    }
    for (auto it = m_shown.begin(); it != m_shown.end();) it = seen.count(it->first) ? std::next(it) : m_shown.erase(it);
}

void TerminalView::emit(const std::string& line) {
    if (m_print) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    if (m_onLine) m_onLine(line);
}

} // namespace vesk_app
