#pragma once
// ViewUtility: the get-or-add of the first-pass code module.
#include "engine/core/SceneObject.h"

#include <stdexcept>
#include <type_traits>

namespace Client::Library {

class ViewUtility {
public:
    ViewUtility() = delete;

    // The first component of kind T on go, else a new one. The test is on
    // the reference the lookup gives, so a component that is destroyed but
    // still listed on go counts as found. An absent go throws.
    template <typename T>
    static T* AttachComponent(engine::SceneObject* go) {
        static_assert(std::is_base_of_v<engine::Component, T> && !std::is_base_of_v<engine::Transform, T>,
                      "a component kind other than a transform");
        if (!go || go->isDestroyed()) throw std::invalid_argument("ViewUtility.AttachComponent: go is null");
        for (const auto& c : go->components())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return go->addComponent<T>();
    }
};

} // namespace Client::Library
