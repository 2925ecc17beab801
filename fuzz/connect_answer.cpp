// The first-connect answer after its envelope (the resp bytes of a success):
// read as the handshake reads it against the IV this handshake sent, then
// the bundle key derived from its RSA texts as the update state derives it.
// Only this handshake's answer carries fields, and its echo is the IV.
#include "FuzzSupport.h"

#include "net/HttpBehaviour.h"
#include "platform/RSADecoder.h"

using Client::Library::Bytes;
using Client::Library::HttpBehaviour;
using Client::Library::RSADecoderError;
namespace detail = Client::Library::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The seeds (fuzz/make-seeds.sh) echo this IV.
    static const std::string sentIV = "fuzz-session-iv!";
    const Bytes payload = vesk::fuzz::bytes(data, size);
    using Kind = HttpBehaviour::ConnectAnswerReading::Kind;
    const auto reading = HttpBehaviour::ReadConnectAnswer(payload, sentIV);
    if ((reading.kind == Kind::Answer) != (reading.answer != nullptr))
        vesk::fuzz::fail("an answer without its fields, or fields of no answer");
    if (size == 0 && reading.kind != Kind::Empty) vesk::fuzz::fail("an empty payload read as something");
    if (!reading.answer) return 0;
    const auto& a = *reading.answer;
    if (std::string(a.randomBytes.begin(), a.randomBytes.end()) != sentIV)
        vesk::fuzz::fail("an answer that does not echo the IV");
    try {
        (void)detail::RsaDecryptWithXmlKey(a.rsaPrivateKey, detail::Base64Decode(a.rsaDescriptionKey));
    } catch (const RSADecoderError&) {
    }
    return 0;
}
