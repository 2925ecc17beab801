#pragma once
// Layer names: a scene object sits on one of 32 layers (0..31); a layer may
// carry a name. Layer 0 is "Default" and layer 5 "UI" from the start; the
// game's setup names the others. Main thread only.
#include <string>

namespace engine {

class Layers {
public:
    static constexpr int count = 32;

    // Index of the layer with that name; -1 when no layer has it (the empty name included).
    static int nameToLayer(const std::string& name);
    // Name of a layer; "" for an unnamed layer or an index outside 0..31.
    static std::string layerToName(int layer);
    // Names a layer ("" clears its name); an index outside 0..31 throws std::out_of_range.
    static void setName(int layer, const std::string& name);
    // Back to the start names.
    static void reset();
};

} // namespace engine
