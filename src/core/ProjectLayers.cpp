#include "core/ProjectLayers.h"

#include "engine/core/Layers.h"

namespace Client::Library {

void ProjectLayers::Apply() { engine::Layers::setName(RodGameRod, "RodGameRod"); }

} // namespace Client::Library
