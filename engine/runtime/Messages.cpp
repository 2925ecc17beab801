#include "engine/runtime/Messages.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace engine {

namespace {
struct Receiver {
    std::type_index type;
    std::function<bool(Component&)> accepts;
    Messages::Invoker invoke;
};
std::map<std::string, std::vector<Receiver>>& table() {
    static std::map<std::string, std::vector<Receiver>> t;
    return t;
}
} // namespace

void Messages::add(std::type_index type, const std::string& name, std::function<bool(Component&)> accepts,
                   Invoker invoke) {
    auto& list = table()[name];
    for (auto& r : list)
        if (r.type == type) {
            r.accepts = std::move(accepts);
            r.invoke = std::move(invoke);
            return;
        }
    list.push_back({type, std::move(accepts), std::move(invoke)});
}

bool Messages::hasMethod(const std::string& name) { return table().count(name) != 0; }

void Messages::throwBadArgument(const std::type_info& wanted, const std::any& given) {
    throw std::invalid_argument("message argument of type " + typeNameOf(given.type()) + " where " +
                                typeNameOf(wanted) + " is expected");
}

int Messages::send(SceneObject& obj, const std::string& method, const std::any& argument, bool requireReceiver) {
    int count = 0;
    if (!obj.isDestroyed() && obj.activeInHierarchy()) {
        auto it = table().find(method);
        if (it != table().end()) {
            auto receivers = it->second; // a receiver may register more
            // The component list may change while receivers run: hold them.
            auto components = obj.components();
            for (auto& comp : components) {
                if (!comp || comp->isDestroyed()) continue;
                for (auto& r : receivers) {
                    if (!r.accepts(*comp)) continue;
                    ++count;
                    try {
                        r.invoke(*comp, argument);
                    } catch (...) {
                        Log::exception(std::current_exception());
                    }
                    break; // one method per component: the first registered class it is
                }
            }
        }
    }
    if (count == 0 && requireReceiver) Log::error("SendMessage " + method + " has no receiver!");
    return count;
}

int Messages::sendTo(const std::string& objectName, const std::string& method, const std::any& argument,
                     bool requireReceiver) {
    SceneObject* obj = World::instance().find(objectName);
    if (!obj) {
        Log::warning("SendMessage: object " + objectName + " not found!");
        return 0;
    }
    return send(*obj, method, argument, requireReceiver);
}

} // namespace engine
