#include "action_scene/VESKTouch.h"

namespace Client::Library {

void VESKTouch::DeInit() {
    UpAction = nullptr;
    DownAction = nullptr;
    LeftAction = nullptr;
    RightAction = nullptr;
}

} // namespace Client::Library
