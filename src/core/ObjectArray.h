#pragma once
// The untyped argument arrays that events and panels pass along unchanged.
// A null pointer is an absent array.
#include <any>
#include <memory>
#include <utility>
#include <vector>

namespace Client::Library {

using ObjectArray = std::vector<std::any>;
using ObjectArrayPtr = std::shared_ptr<ObjectArray>;

// MakeObjectArray(0.5f, std::string("x")) -> a new array of the values.
template <typename... Args>
ObjectArrayPtr MakeObjectArray(Args&&... args) {
    auto a = std::make_shared<ObjectArray>();
    a->reserve(sizeof...(Args));
    (a->emplace_back(std::forward<Args>(args)), ...);
    return a;
}

} // namespace Client::Library
