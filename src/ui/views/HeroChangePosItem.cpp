/*
 * Registers HeroChangePosItem for serialization, with pos given by the names Left, Center and
 * Right.
 */
#include "ui/views/HeroChangePosItem.h"

#include "engine/core/Serialized.h"

VESK_SERIALIZED_COMPONENT(Client::UI::HeroChangePosItem, "Client.UI.HeroChangePosItem") {
    using Client::UI::HeroPosEnum;
    fields.enumeration("pos", &Client::UI::HeroChangePosItem::pos,
                       {{"Left", HeroPosEnum::Left}, {"Center", HeroPosEnum::Center}, {"Right", HeroPosEnum::Right}});
}
