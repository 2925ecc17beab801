#pragma once
// Constants of the battle record: the animation bits of a status, which the
// record parser tests, the change bits of a status (declared, never tested),
// and the kinds of presentation step asked of the scripts' step factory.
namespace Client::Library {

class BattleDef {
public:
    enum class AniType : int { Casting = 1, Normal = 2, Hit = 4, Skill = 8, Die = 32, Revive = 1024 };
    enum class StatusEnum : int {
        StateChanged = 1,
        AngerChanged = 2,
        HpChanged = 4,
        AnimChanged = 8,
        PosChanged = 16,
        MaxHpChanged = 32
    };
    BattleDef() = delete;
};

// The step kinds, passed to the factory as plain integers.
enum class PerformanceType : int {
    Enter = 0,
    RoundStart = 1,
    ActionStart = 2,
    Casting = 3,
    Attack = 4,
    Target = 5,
    Hit = 6,
    AttrChanged = 7,
    State = 8,
    ActionEnd = 9
};

} // namespace Client::Library
