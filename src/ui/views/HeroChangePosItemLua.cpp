/*
 * Gives Lua the HeroPosEnum values and the HeroChangePosItem component, whose pos scripts can read
 * and write.
 */
#include "ui/views/HeroChangePosItem.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindHeroChangePosItem) {
    using Client::UI::HeroChangePosItem;
    using Client::UI::HeroPosEnum;
    lua.enumeration<HeroPosEnum>("Client.UI.HeroPosEnum", {{"Left", HeroPosEnum::Left},
                                                           {"Center", HeroPosEnum::Center},
                                                           {"Right", HeroPosEnum::Right}});
    // PosInt has no setter; it gives pos as a number, 0 left, 1 centre, 2 right.
    lua.bindClass<HeroChangePosItem>("Client.UI.HeroChangePosItem")
        .base<engine::Component>()
        .field("pos", &HeroChangePosItem::pos)
        .property("PosInt", &HeroChangePosItem::PosInt);
}
} // namespace
