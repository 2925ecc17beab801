#pragma once
// Developer tool: on the key S it saves a 2048 x 2048 portrait of what the
// main camera shows as "<a>_<b>_ci_C.png" in the "ScreenShot" folder of the
// data path, <a>_<b> being the first two parts of the name of the first
// child of the object "Role". The headless renderer draws nothing, so the
// image is the camera's cleared target. The keys 1 to 4 that play character
// animations do nothing: the engine has no animation layer.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class SceneObject;
}

class Screenshot : public engine::Component {
public:
    engine::Ref<engine::SceneObject> _root;

    void awake() override;
    void update() override;

    // Saves the screenshot now; the file path, or "" when nothing was saved.
    std::string SaveScreenshot();
    // Folder the screenshots go to (the data path's "ScreenShot" folder).
    static std::string Folder();
};
