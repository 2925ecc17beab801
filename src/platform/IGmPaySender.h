#pragma once
// Sends the test payment notice of the development SDK stand-ins to the game
// server. The game-server front (HttpBehaviour) installs itself when it
// starts and withdraws when it goes; while none is installed the stand-in
// logs that there is no HTTP service and sends nothing.
#include "core/Installable.h"

#include <functional>
#include <string>

namespace Client::Library {

// The fields of the test payment notice (DevSDKHelper "Pay").
struct GmPayFields {
    int activityId = 0;
    int payId = 0;
    std::string orderId;
    int money = 0;
};

class IGmPaySender : public Base::Installable<IGmPaySender> {
public:
    virtual ~IGmPaySender() = default;
    // Sends the notice to the game-server path "gmPay" with no error
    // callbacks; _onAnswered runs once after a successful answer.
    virtual void SendGmPay(const GmPayFields& _fields, std::function<void()> _onAnswered) = 0;
};

} // namespace Client::Library
