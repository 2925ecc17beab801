#pragma once
// Sorting layers: named draw layers in order. "Default" (id 0) is the first;
// layers added later draw above it. A layer's value is its place in the order.
#include <string>

namespace engine::ui {

class SortingLayer {
public:
    // Appends a layer (or returns the id of an existing one of that name).
    static int add(const std::string& name);
    // Id of a layer name; 0 (Default) when unknown.
    static int nameToID(const std::string& name);
    // Name of a layer id; "" when unknown.
    static std::string idToName(int id);
    // Place of a layer in the order; 0 when unknown.
    static int layerValueFromID(int id);
    static bool isValid(int id);
    // Back to the single Default layer.
    static void reset();
};

} // namespace engine::ui
