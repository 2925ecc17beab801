// TCP frames of the chat transport (4-byte big-endian length, payload),
// received in chunks of any size: every queued payload is a whole frame of
// the input, never larger than the limit.
#include "FuzzSupport.h"

#include "net/RawTCP.h"

namespace Client::Library {
struct RawTCPDriver {
    // Without a socket: a frame error then has nothing to close on the I/O thread.
    static void dropSocket(RawTCP& t) { t.m_socket.reset(); }
    static void feed(RawTCP& t, const std::uint8_t* data, std::size_t size, std::size_t chunk) {
        t.m_recvHeader = true;
        t.m_recvBytes = 0;
        t.m_bodyBytes = 0;
        t.m_recvQueue.clear();
        for (std::size_t at = 0; at < size; at += chunk) {
            const std::size_t n = std::min(chunk, size - at);
            t.OnReceived(t.m_generation, {}, std::vector<std::uint8_t>(data + at, data + at + n));
        }
    }
};
} // namespace Client::Library

using Client::Library::RawTCP;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto& eng = vesk::fuzz::Engine::get();
    (void)eng;
    static RawTCP* tcp = [] {
        RawTCP::SetMaxFrameBytes(4096);
        auto* t = new RawTCP("127.0.0.1", 9); // bytes are handed in directly
        Client::Library::RawTCPDriver::dropSocket(*t);
        return t;
    }();
    if (size < 1) return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    Client::Library::RawTCPDriver::feed(*tcp, data + 1, size - 1, chunk);
    std::size_t total = 0;
    RawTCP::Message m;
    while (tcp->TryGet(m)) {
        if (!m.IsSuccess()) continue;
        if (m.Bytes().size() > static_cast<std::size_t>(RawTCP::MaxFrameBytes()))
            vesk::fuzz::fail("a frame over the limit was queued");
        total += m.Bytes().size() + 4;
    }
    if (total > size - 1) vesk::fuzz::fail("frames hold more bytes than were received");
    return 0;
}
