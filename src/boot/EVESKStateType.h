#pragma once
#include <cstdint>

namespace Client::Library {

// The boot states, in boot order.
enum class EVESKStateType : std::int32_t {
    None = 0,
    VESKYXJKTipsState = 1,
    VESKUpdateState = 2,
    VESKInitState = 3,
    VESKGameRunState = 4,
    Count = 5,
};

} // namespace Client::Library
