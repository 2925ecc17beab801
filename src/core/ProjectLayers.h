#pragma once
// The project's layer names beyond the engine's own ("Default" 0, "UI" 5):
// the layers the framework names in code, at the numbers the game's object
// templates use. The root component applies them when it is created.
namespace Client::Library {

class ProjectLayers {
public:
    // Objects that the battle's circle-overlap test looks for (OrluHelper.CircleColliderIntersects).
    static constexpr int RodGameRod = 8;

    static void Apply();
};

} // namespace Client::Library
