/*
 * Publishes the battle record's constants to Lua under the names scripts use. The names are
 * written out by hand beside the C++ enumerators, so values follow the header by themselves, but a
 * new or renamed enumerator needs an edit here too.
 */
#include "battle/BattleDef.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindBattleDef) {
    using namespace Client::Library;
    using A = BattleDef::AniType;
    using S = BattleDef::StatusEnum;
    // BattleDef cannot be constructed and serves only as a scope for its two enumerations. Their
    // values are single bits meant to be combined: an aniType of 5 holds Casting (1) and Hit (4),
    // so test it with a mask, not equality.
    lua.bindClass<BattleDef>("Client.Library.BattleDef")
        .enumeration<A>("AniType", {{"Casting", A::Casting},
                                    {"Normal", A::Normal},
                                    {"Hit", A::Hit},
                                    {"Skill", A::Skill},
                                    {"Die", A::Die},
                                    {"Revive", A::Revive}})
        .enumeration<S>("StatusEnum", {{"StateChanged", S::StateChanged},
                                       {"AngerChanged", S::AngerChanged},
                                       {"HpChanged", S::HpChanged},
                                       {"AnimChanged", S::AnimChanged},
                                       {"PosChanged", S::PosChanged},
                                       {"MaxHpChanged", S::MaxHpChanged}});
    using P = PerformanceType;
    // Registered outside BattleDef because the enum stands at namespace level. These are
    // consecutive kinds, not bits: 3 is Casting alone, not RoundStart with ActionStart.
    lua.enumeration<P>("Client.Library.PerformanceType", {{"Enter", P::Enter},
                                                          {"RoundStart", P::RoundStart},
                                                          {"ActionStart", P::ActionStart},
                                                          {"Casting", P::Casting},
                                                          {"Attack", P::Attack},
                                                          {"Target", P::Target},
                                                          {"Hit", P::Hit},
                                                          {"AttrChanged", P::AttrChanged},
                                                          {"State", P::State},
                                                          {"ActionEnd", P::ActionEnd}});
}
} // namespace
