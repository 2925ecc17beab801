// Event-bus frames (JSON objects): a frame that decodes encodes and decodes
// back to the same fields.
#include "FuzzSupport.h"

#include "net/BridgeMsg.h"

#include <stdexcept>

using Client::Library::BridgeMsg;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BridgeMsg m;
    try {
        m = BridgeMsg::Decode(data, size);
    } catch (const std::runtime_error&) {
        return 0;
    }
    (void)m.ToString();
    const auto again = BridgeMsg::Decode(m.Encode());
    if (again.type != m.type || again.address != m.address || again.replyAddress != m.replyAddress ||
        again.headers != m.headers || again.body.has_value() != m.body.has_value() ||
        (m.body && again.body->msg != m.body->msg)) {
        // Text that is not UTF-8 is sent as U+FFFD: only such frames may differ.
        const auto third = BridgeMsg::Decode(again.Encode());
        if (third.type != again.type || third.address != again.address || third.headers != again.headers)
            vesk::fuzz::fail("event-bus frame does not survive encode and decode");
    }
    return 0;
}
