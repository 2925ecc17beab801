#include "engine/hotfix/HotfixRuntime.h"

#include <iterator>
#include <sstream>

namespace engine::hotfix {

Runtime& Runtime::instance() {
    // Never destroyed: patch points are statics that may go after it.
    static Runtime* r = new Runtime();
    return *r;
}

std::string Runtime::load(std::istream& stream) {
    std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad()) throw PatchError("patch file: the stream could not be read");
    return load(bytes);
}

std::string Runtime::load(std::string_view bytes) {
    PatchFile file = PatchFile::read(bytes);
    std::vector<std::shared_ptr<Entry>> entries;
    entries.reserve(file.entries.size());
    for (auto& e : file.entries) {
        auto entry = std::make_shared<Entry>();
        entry->module = file.module;
        entry->point = std::move(e.point);
        entry->source = std::move(e.source);
        entries.push_back(std::move(entry));
    }
    unload(file.module);
    for (const auto& e : entries) {
        m_active[e->point] = e;
        rebind(e->point);
    }
    m_modules[file.module] = std::move(entries);
    info("hotfix: loaded the patch of module " + file.module + " (" + std::to_string(file.entries.size()) +
         " patch points)");
    return file.module;
}

bool Runtime::unload(const std::string& module) {
    auto it = m_modules.find(module);
    if (it == m_modules.end()) return false;
    for (const auto& e : it->second) {
        auto a = m_active.find(e->point);
        if (a != m_active.end() && a->second == e) {
            m_active.erase(a);
            rebind(e->point);
        }
    }
    m_modules.erase(it);
    info("hotfix: unloaded the patch of module " + module);
    return true;
}

std::vector<std::string> Runtime::loadedModules() const {
    std::vector<std::string> out;
    for (const auto& [name, entries] : m_modules) out.push_back(name);
    return out;
}

bool Runtime::isPatched(std::string_view point) const { return m_active.find(point) != m_active.end(); }

lua::State& Runtime::environment() {
    if (m_environment) {
        if (lua::State* s = m_environment(); s && s->isOpen()) return *s;
    }
    if (!m_ownState || !m_ownState->isOpen()) {
        auto state = std::make_unique<lua::State>();
        state->applyBindings();
        if (m_prepareOwnState) m_prepareOwnState(*state);
        m_ownState = std::move(state);
    }
    return *m_ownState;
}

const lua::LuaFunction& Runtime::functionOf(Entry& entry) {
    lua::State& env = environment();
    if (entry.function.valid() && entry.function.belongsTo(env.luaState())) return entry.function;
    auto results = env.run(entry.source, "patch " + entry.point);
    if (results.empty() || !results.front().isFunction())
        throw lua::LuaError("patch " + entry.point + " (module " + entry.module + "): the source returns no function");
    entry.function = lua::LuaFunction(results.front());
    return entry.function;
}

void Runtime::rebind(const std::string& point) {
    auto a = m_active.find(point);
    std::shared_ptr<Entry> entry = a == m_active.end() ? nullptr : a->second;
    auto [from, to] = m_points.equal_range(point);
    for (auto it = from; it != to; ++it) it->second->m_entry = entry;
}

void Runtime::attach(PatchPoint* point) {
    m_points.emplace(point->m_name, point);
    auto a = m_active.find(std::string_view(point->m_name));
    point->m_entry = a == m_active.end() ? nullptr : a->second;
}

void Runtime::detach(PatchPoint* point) {
    auto [from, to] = m_points.equal_range(std::string_view(point->m_name));
    for (auto it = from; it != to; ++it)
        if (it->second == point) {
            m_points.erase(it);
            return;
        }
}

void Runtime::reset() {
    for (auto& [name, point] : m_points) point->m_entry.reset();
    m_active.clear();
    m_modules.clear();
    m_infoHook = nullptr;
    m_environment = nullptr;
    m_prepareOwnState = nullptr;
    m_ownState.reset();
}

PatchPoint::PatchPoint(const char* name) : m_name(name) { Runtime::instance().attach(this); }
PatchPoint::~PatchPoint() { Runtime::instance().detach(this); }

} // namespace engine::hotfix
