#include "platform/PausableFPSDetector.h"

#include "platform/InternalTime.h"

namespace Client::Library {

void PausableFPSDetector::Update() {
    if (InternalTime::timeScale() > 0.95f) {
        frame += 1;
        accSec += InternalTime::deltaTime();
    }
}

} // namespace Client::Library
