#pragma once
// HeroChangePosItem: which place (left, centre, right) of a hero swapper's
// row its slot object stands on; the swapper rewrites it after every
// rotation.
#include "engine/core/Component.h"

namespace Client::UI {

enum class HeroPosEnum { Left = 0, Center = 1, Right = 2 };

class HeroChangePosItem : public engine::Component {
public:
    HeroPosEnum pos = HeroPosEnum::Left;
    int PosInt() const { return static_cast<int>(pos); }
};

} // namespace Client::UI
