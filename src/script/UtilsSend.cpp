#include "script/UtilsSend.h"

#include "engine/core/TypeRegistry.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace Client::Library {

namespace {

struct InstanceMethod {
    UtilsSend::Declaration declaration;
    std::string name;
    bool isPublic;
    std::function<bool(engine::Object&)> isInstanceOf;
    UtilsSend::Invoker invoke;
};

std::vector<InstanceMethod>& methods() {
    static std::vector<InstanceMethod> list;
    return list;
}

bool sameName(const std::string& a, const std::string& b, bool ignoreCase) {
    if (!ignoreCase) return a == b;
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

void UtilsSend::throwBadSender() {
    throw std::invalid_argument("Send: the method does not accept the sender as its argument");
}

void UtilsSend::RegisterInstanceMethod(Declaration declaration, const std::string& name, bool isPublic,
                                       std::function<bool(engine::Object&)> isInstanceOf, Invoker invoke) {
    auto& list = methods();
    for (auto& m : list)
        if (m.declaration.declaringType == declaration.declaringType && m.declaration.argType == declaration.argType &&
            m.name == name) {
            m.isPublic = isPublic;
            m.isInstanceOf = std::move(isInstanceOf);
            m.invoke = std::move(invoke);
            return;
        }
    list.push_back({std::move(declaration), name, isPublic, std::move(isInstanceOf), std::move(invoke)});
}

namespace {
// True when `derived` overrides `base`: same name and argument, declared on a class derived from base's.
bool overrides(const InstanceMethod& derived, const InstanceMethod& base) {
    const auto& d = derived.declaration;
    const auto& b = base.declaration;
    if (derived.name != base.name || d.argType != b.argType || d.declaringType == b.declaringType) return false;
    return d.throwPointer && b.catchesPointer && b.catchesPointer(d.throwPointer);
}
} // namespace

bool UtilsSend::Send(engine::Object* obj, const std::string& messageName, const std::any& sender, int flag) {
    if (!obj) throw std::invalid_argument("Send: obj is null");
    const bool ignoreCase = flag & IgnoreCase, declaredOnly = flag & DeclaredOnly;
    const bool wantPublic = flag & Public, wantNonPublic = flag & NonPublic;
    const std::type_index runtimeType(typeid(*obj));

    std::vector<std::function<void()>> matches;
    if (flag & Instance) {
        std::vector<const InstanceMethod*> found;
        for (const auto& m : methods()) {
            if (!sameName(m.name, messageName, ignoreCase)) continue;
            if (m.isPublic ? !wantPublic : !wantNonPublic) continue;
            if (declaredOnly ? m.declaration.declaringType != runtimeType : !m.isInstanceOf(*obj)) continue;
            found.push_back(&m);
        }
        // A method overridden further down the class chain is the override, not a second match.
        for (const InstanceMethod* m : found) {
            bool hidden = std::any_of(found.begin(), found.end(),
                                      [m](const InstanceMethod* other) { return other != m && overrides(*other, *m); });
            if (!hidden) matches.push_back([m, obj, &sender] { m->invoke(*obj, sender); });
        }
    }
    if ((flag & Static) && wantPublic) {
        auto& registry = engine::TypeRegistry::instance();
        if (const engine::TypeInfo* info = registry.find(runtimeType)) {
            std::vector<const engine::TypeInfo*> classes{info};
            if (!declaredOnly)
                for (const auto& [type, cast] : info->casts)
                    if (type != runtimeType)
                        if (const engine::TypeInfo* base = registry.find(type)) classes.push_back(base);
            for (const engine::TypeInfo* cls : classes)
                for (const auto& [name, fn] : cls->staticMethods) {
                    if (!sameName(name, messageName, ignoreCase)) continue;
                    const std::function<void(const std::string&)>* handler = &fn;
                    matches.push_back([handler, &sender] {
                        if (const auto* s = std::any_cast<std::string>(&sender)) (*handler)(*s);
                        else if (const auto* c = std::any_cast<const char*>(&sender)) (*handler)(*c ? *c : "");
                        else throwBadSender();
                    });
                }
        }
    }
    if (matches.empty()) return false;
    if (matches.size() > 1) throw std::runtime_error("Send: more than one method matches '" + messageName + "'");
    matches.front()();
    return true;
}

} // namespace Client::Library
