/*
 * Keeps the program's list of named binding functions and runs them on a state in name order.
 */
#include "engine/lua/Bindings.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace engine::lua {

namespace {
std::vector<std::pair<std::string, BindingFn>>& registered() {
    // A local static exists by the first registration, whatever order the static registrars run
    // in.
    static std::vector<std::pair<std::string, BindingFn>> list;
    return list;
}
} // namespace

void registerBindings(const char* name, BindingFn fn) { registered().emplace_back(name, fn); }

std::vector<std::string> registeredBindingNames() {
    std::vector<std::string> names;
    names.reserve(registered().size());
    for (const auto& entry : registered()) names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    return names;
}

namespace detail {
void applyBindings(State& state) {
    // Sorts a copy, leaving the registry itself untouched; functions with equal names keep their
    // registration order.
    auto list = registered();
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, fn] : list) fn(state);
}
} // namespace detail

} // namespace engine::lua
