// The connect handshake against the devserver's game service: the
// derivations, the echo check, failures, one handshake at a time, and the
// handshake texts as settings.
#include "GameHttpSupport.h"

#include "net/HttpClientContext.h"
#include "platform/Md5Digest.h"
#include "platform/NativeDataWrapper.h"
#include "platform/RSADecoder.h"
#include "platform/XXTEA.h"

#include "engine/devices/SystemInfo.h"

#include "engine/runtime/Prefs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace Client::Library;
using devserver::AnswerSpec;
using devserver::FaultSpec;
using game_test::GameHttpTest;
using game_test::GameServer;
using game_test::toBytes;
using game_test::toString;

namespace {

// What the two connect callbacks reported, shared with them so that a stopped handshake calling
// late would still find it. The counters decide whether a handshake has ended, since a response
// can come with a null resp.
struct Connected {
    int responses = 0;
    std::shared_ptr<ConnectResp> resp;
    int failures = 0;
    int code = 0;
    std::string text;
};

// Does not connect in SetUp, unlike the fixture for the channels: here the handshake is the thing
// tested, and each test prepares its front and faults first.
class HttpConnectTest : public GameHttpTest {
protected:
    // Only begins the handshake. Nothing is answered until frames run, so a test calls ends()
    // afterwards or pumps by hand when it expects no callback.
    std::shared_ptr<Connected> start(HttpBehaviour* http) {
        auto c = std::make_shared<Connected>();
        http->ConnectServer(
            [c](std::shared_ptr<ConnectResp> r) {
                ++c->responses;
                c->resp = std::move(r);
            },
            [c](int code, const std::string& text) {
                ++c->failures;
                c->code = code;
                c->text = text;
            });
        return c;
    }
    // True for either outcome; the test then checks which counter rose. A handshake that calls
    // nobody makes it fail.
    bool ends(const std::shared_ptr<Connected>& c) {
        return pumpUntil([&] { return c->responses + c->failures > 0; });
    }
    // The number n (0..999) with MD5(salt + n + id) == digest, or -1.
    static int derivation(const std::string& salt, const std::string& id, const Bytes& digest) {
        for (int n = 0; n < 1000; ++n) {
            // Tries all thousand numbers, written in decimal without padding: for salt "S", number
            // 7 and id "dev-1" the digest is taken over "S7dev-1".
            const auto d = VESKUtility::Md5Digest::Of(salt + std::to_string(n) + id);
            if (Bytes(d.begin(), d.end()) == digest) return n;
        }
        return -1;
    }

    GameServer server;
};

} // namespace

TEST_F(HttpConnectTest, HandshakeDerivesKeyIvAndCertificateTheServerAccepts) {
    HttpBehaviour* http = frontAt(server.url());
    // Before a handshake the cookie is the text "null", not an empty string, and a failed echo
    // check puts it back.
    EXPECT_EQ(http->Cookie(), "null");
    auto c = start(http);
    ASSERT_TRUE(ends(c));
    ASSERT_EQ(c->responses, 1);
    ASSERT_TRUE(c->resp);
    EXPECT_TRUE(http->IsServerConnected());
    const auto connects = server.service().Connects();
    ASSERT_EQ(connects.size(), 1u);
    const auto& seen = connects.back();
    EXPECT_EQ(http->Cookie(), seen.cookie);
    EXPECT_EQ(c->resp->sessionId, seen.cookie);
    ASSERT_TRUE(http->SymKey() && http->SymIV());
    // Compares with the key the server took from the request. Both sides agree on it without the
    // client's key coming back in the answer.
    EXPECT_EQ(toString(*http->SymKey()), seen.sessionKey) << "the key inside the certificate block";
    EXPECT_EQ(toString(*http->SymIV()), seen.iv);
    const std::string id = seen.uniqueIdentifier;
    // The drawn number is not known to the test, so finding any match in 0..999 shows that the key
    // was built from the default salt and this identifier.
    EXPECT_GE(derivation(HandshakeTexts::DEFAULT_KEY_SALT, id, *http->SymKey()), 0);
    EXPECT_GE(derivation(HandshakeTexts::DEFAULT_IV_SALT, id, *http->SymIV()), 0);
    // The server proves that it read the IV by sending it back. This is the echo check that
    // EchoMismatchIsAFailedConnectWhoseFieldsAreNotUsed makes fail.
    EXPECT_EQ(c->resp->randomBytes, *http->SymIV());
    EXPECT_TRUE(seen.allowUpdate);
    EXPECT_FALSE(seen.checkSmallGame);
    EXPECT_EQ(seen.idfa, seen.imei);
    // The first-connect body is the digest of the connect key text's key.
    const auto firstBody = server.service().Requests().back().body;
    // The text is not the key itself: its 16-byte MD5 digest is. No session key exists yet at this
    // point, so both ends start from this shared text.
    const auto key = VESKUtility::Md5Digest::Of(HandshakeTexts::DEFAULT_CONNECT_KEY);
    const auto plain = XXTEA::Decrypt(toBytes(firstBody), Bytes(key.begin(), key.end()));
    ASSERT_TRUE(plain);
    EXPECT_EQ((*plain)[0], 0);
    // The RSA fields give the bundle key of the server's configuration.
    RSADecoder decoder;
    // Checked by use: a text encrypted under the server's configured bundle key must come back
    // readable from a decoder that knows only the two fields of the answer.
    decoder.ResetXxKey(c->resp->rsaPrivateKey, c->resp->rsaDescriptionKey);
    EXPECT_EQ(decoder.Decode(XXTEA::Encrypt(toBytes("bundle"), toBytes(server.service().Config().bundleKey))),
              toBytes("bundle"));
    // The tutorial state is reset.
    EXPECT_EQ(engine::Prefs::getString("Guiding"), "false");
    EXPECT_EQ(engine::Prefs::getString("GuideID"), "0");
    EXPECT_EQ(engine::Prefs::getString("TempGuideID"), "0");
    EXPECT_TRUE(engine::Prefs::hasKey("TempGuideURL"));
    EXPECT_EQ(errorLogs(), 0);
}

TEST_F(HttpConnectTest, CertificateIsTheDigestOfIdTextAndIv) {
    // Contains 0x00 as well as bytes above 0x7f, so code that treats the IV as a C string or as
    // signed characters gives another digest.
    const Bytes iv = toBytes(std::string("\x00\x01\x02\xfe\xff\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0", 16));
    vesk::testing::TempDir dir;
    {
        // The inner block closes the file before md5sum reads it; otherwise the bytes could still
        // sit in the stream's buffer.
        std::ofstream f(dir.file("cert.bin"), std::ios::binary);
        f << "device-7" << HandshakeTexts::DEFAULT_CERTIFICATE << toString(iv);
    }
    // An outside program gives the reference value, so the digest code is not checked against
    // itself. The hash is the first 32 characters of the output, ahead of the file name.
    const std::string md5 = vesk::testing::commandOutput("md5sum '" + dir.file("cert.bin") + "'").substr(0, 32);
    const Bytes cert = HttpBehaviour::GenCertif("device-7", iv, HandshakeTexts::DEFAULT_CERTIFICATE);
    EXPECT_EQ(VESKUtility::Md5Digest::ToHex(cert.data(), cert.size()), md5);
    EXPECT_EQ(front()->GenCertif("device-7", iv), cert) << "with the texts in force";
}

TEST_F(HttpConnectTest, DeviceFactsGoIntoTheConnectRequest) {
    // Each answer has its own value, so a mix-up of two fields fails. "platChanelId" is a text
    // here and must arrive as the number 17, and "extraSdkParams" arrives as wuvoSdkParams.
    sdk->answers = {{"zoneTag", "valmora"},      {"channel", "ch-1"},      {"platChanelId", "17"},
                    {"platInstallId", "inst-2"}, {"sdkDeviceId", "sdk-3"}, {"androidId", "aid-4"},
                    {"extraSdkParams", "k=v"}};
    engine::devices::SystemInfo::setDeviceUniqueIdentifier("dev-1");
    engine::devices::SystemInfo::setOperatingSystem("Linux 6");
    engine::devices::SystemInfo::setDeviceModel("Box");
    HttpBehaviour* http = frontAt(server.url());
    auto c = start(http);
    ASSERT_TRUE(ends(c));
    ASSERT_EQ(c->responses, 1);
    const auto seen = server.service().Connects().back();
    EXPECT_EQ(seen.uniqueIdentifier, "dev-1");
    // The key depends on the device identifier, so a changed identifier must show in the
    // derivation and not just in the request field.
    EXPECT_GE(derivation(HandshakeTexts::DEFAULT_KEY_SALT, "dev-1", *http->SymKey()), 0);
    EXPECT_EQ(seen.zoneTag, "valmora");
    EXPECT_EQ(seen.channel, "ch-1");
    EXPECT_EQ(seen.platform, "android");
    // The device identifier fills three fields, uniqueIdentifier, idfa and imei; the Android id
    // comes from the SDK answers instead.
    EXPECT_EQ(seen.idfa, "dev-1");
    EXPECT_EQ(seen.imei, "dev-1");
    EXPECT_EQ(seen.androidid, "aid-4");
    EXPECT_EQ(seen.os, "Linux 6");
    EXPECT_EQ(seen.device, "Box");
    EXPECT_EQ(seen.platChannelId, 17);
    EXPECT_EQ(seen.platInstallId, "inst-2");
    EXPECT_EQ(seen.sdkDeviceId, "sdk-3");
    EXPECT_EQ(seen.wuvoSdkParams, "k=v");
}

TEST_F(HttpConnectTest, PlatformChannelIdIsFourWhenEmptyOrNotDecimal) {
    // "7x" must not be read as 7: the whole text has to be decimal, or the fallback 4 is used and
    // one error is logged. The empty text falls back too, and no log is asked of it.
    const std::pair<std::string, std::string> cases[] = {{"", ""}, {"7x", "not a decimal integer"}};
    for (const auto& [text, log] : cases) {
        // Starts each case from fresh native data, before the answer under test is set.
        Client::Library::NativeDataWrapper::ResetForTests();
        sdk->answers["platChanelId"] = text;
        HttpBehaviour* http = frontAt(server.url());
        auto c = start(http);
        ASSERT_TRUE(ends(c));
        EXPECT_EQ(server.service().Connects().back().platChannelId, 4) << text;
        if (!log.empty()) {
            EXPECT_EQ(errorLogs(log), 1);
        }
    }
}

TEST_F(HttpConnectTest, WithoutADeviceIdentifierTheInstallsOwnIdIsSent) {
    engine::devices::SystemInfo::setDeviceUniqueIdentifier("");
    HttpBehaviour* http = frontAt(server.url());
    auto c = start(http);
    ASSERT_TRUE(ends(c));
    const auto seen = server.service().Connects().back();
    EXPECT_EQ(seen.uniqueIdentifier, Client::Library::NativeDataWrapper::GUID());
    // The replacement id goes into uniqueIdentifier alone. The idfa field still carries the empty
    // engine value.
    EXPECT_EQ(seen.idfa, "") << "the engine's identifier as it is";
}

TEST_F(HttpConnectTest, EchoMismatchIsAFailedConnectWhoseFieldsAreNotUsed) {
    HttpBehaviour* http = frontAt(server.url());
    // A good handshake first, so that there is a session to lose. The failed one must reset the
    // cookie and the connected state rather than leave the old ones standing.
    ASSERT_TRUE(connect(http));
    server.service().AddFault(FaultSpec{"firstConnect", 1, AnswerSpec::BadEcho()});
    auto c = start(http);
    ASSERT_TRUE(ends(c));
    // A failed echo check is reported through the response callback with a null answer, not
    // through the failure callback. A caller has to test the pointer.
    EXPECT_EQ(c->responses, 1);
    EXPECT_EQ(c->resp, nullptr) << "no answer for the caller to take keys from";
    EXPECT_EQ(http->Cookie(), "null");
    EXPECT_FALSE(http->IsServerConnected());
    EXPECT_EQ(errorLogs("does not echo the session IV"), 1);
    // With cookie "null" the server knows no session.
    int code = 0;
    http->SetErrorListeners([&](int n, const std::string&, BoolAction) { code = n; }, nullptr, true);
    http->HttpRequest("enterGame", param("x"), nullptr, nullptr, nullptr, false, false, 0);
    ASSERT_TRUE(pumpUntil([&] { return code != 0; }));
    // LastCode holds the server's own code, while the listener gets the action that came with it,
    // 7.
    EXPECT_EQ(http->GameChannel()->LastCode(), devserver::GameService::CODE_BAD_SESSION);
    EXPECT_EQ(code, 7) << "relaunch";
}

TEST_F(HttpConnectTest, AFailedExchangeCallsServerExceptionOnlyAndEndsTheLoginRequest) {
    HttpBehaviour* http = frontAt(server.url());
    int started = 0, finished = 0;
    // The end listener adds 100 when told to hide the mask and 1 when not. A total of 5 therefore
    // means five ends, each with false; a single true would push it past 100.
    http->SetRequestListeners([&](bool) { ++started; }, [&](bool hide) { finished += hide ? 100 : 1; }, true);
    int listeners = 0;
    http->SetErrorListeners([&](int, const std::string&, BoolAction) { ++listeners; },
                            [&](int, const std::string&, BoolAction) { ++listeners; }, true);
    // Exactly five faults, so the sixth attempt meets a healthy server. The empty HTTP 500 body
    // gives 811, as on the game channel.
    server.service().AddFault(FaultSpec{"firstConnect", 5, AnswerSpec::Http(500, "")});
    for (int attempt = 1; attempt <= 5; ++attempt) {
        auto c = start(http);
        ASSERT_TRUE(ends(c));
        EXPECT_EQ(c->responses, 0);
        EXPECT_EQ(c->failures, 1);
        EXPECT_EQ(c->code, 811);
        EXPECT_EQ(c->text, "");
        EXPECT_FALSE(http->IsServerConnected());
    }
    EXPECT_EQ(listeners, 0) << "no failure listener, no retry";
    EXPECT_EQ(started, 0) << "the handshake raises no start";
    EXPECT_EQ(finished, 5) << "but its end, with hide-mask false";
    auto c = start(http);
    ASSERT_TRUE(ends(c));
    EXPECT_EQ(c->responses, 1);
    EXPECT_TRUE(http->IsServerConnected()) << "the sixth attempt connects";
}

// An error description of code 0 or below gives the handshake's own
// callback an empty answer or none: onResponse is called with nothing, and
// serverException is not.
TEST_F(HttpConnectTest, AnErrorDescriptionOfCodeZeroOrBelowAnswersWithNothing) {
    HttpBehaviour* http = frontAt(server.url());
    // Both codes end alike here, whereas on the game channel 0 is an answer and a negative code
    // calls nobody.
    for (int code : {0, -7}) {
        SCOPED_TRACE(code);
        server.service().AddFault(FaultSpec{"firstConnect", 1, AnswerSpec::Error(code, 1, "", 1)});
        auto c = start(http);
        ASSERT_TRUE(ends(c));
        EXPECT_EQ(c->failures, 0);
        EXPECT_EQ(c->responses, 1);
        EXPECT_EQ(c->resp, nullptr);
        EXPECT_FALSE(http->IsServerConnected());
    }
}

TEST_F(HttpConnectTest, ServerFullDuringConnect) {
    HttpBehaviour* http = frontAt(server.url());
    server.service().AddFault(FaultSpec{"firstConnect", 1, AnswerSpec::Http(503)});
    auto c = start(http);
    ASSERT_TRUE(ends(c));
    EXPECT_EQ(c->failures, 1);
    EXPECT_EQ(c->code, 503) << "the handshake's own callback gets the code itself";
}

TEST_F(HttpConnectTest, EmptyUrlNeitherSendsNorCallsBack) {
    HttpBehaviour* http = front();
    // front() is used without a server address. There is no callback to wait for, so a fixed ten
    // frames are run and the counters must still be 0.
    auto c = start(http);
    ticks(10, 0);
    EXPECT_EQ(c->responses + c->failures, 0);
    EXPECT_FALSE(http->IsConnecting());
    EXPECT_EQ(server.service().RequestCount(), 0u);
}

TEST_F(HttpConnectTest, ASecondConnectStopsTheFirst) {
    HttpBehaviour* http = frontAt(server.url());
    server.service().AddFault(FaultSpec{"firstConnect", 1, AnswerSpec::Hold(60)});
    auto first = start(http);
    // The first handshake must have reached the server before the second begins, or stopping it
    // would not test an exchange in flight.
    ASSERT_TRUE(pumpUntil([&] { return server.service().Held() == 1; }));
    auto second = start(http);
    ASSERT_TRUE(ends(second));
    // Released only after the second handshake is done, so a late answer to the first would arrive
    // over a finished session and could replace its keys.
    server.service().ReleaseHeld();
    for (int i = 0; i < 100; ++i) pumpUntil([] { return false; }, 1);
    EXPECT_EQ(first->responses + first->failures, 0) << "the stopped handshake calls nobody";
    EXPECT_EQ(second->responses, 1);
    ASSERT_TRUE(http->IsServerConnected());
    const auto connects = server.service().Connects();
    EXPECT_EQ(toString(*http->SymKey()), connects.back().sessionKey);
    // Later requests use the last handshake's key.
    bool answered = false;
    // Gets an answer only if client and server agree on the key, so it would fail had the first
    // handshake left its key behind.
    http->HttpRequest(
        "enterGame", param("k"), [&](std::shared_ptr<LuaHttpParam>) { answered = true; }, nullptr, nullptr, false,
        false, 0);
    ASSERT_TRUE(pumpUntil([&] { return answered; }));
}

TEST_F(HttpConnectTest, TwoHandshakesDrawNewNumbers) {
    HttpBehaviour* http = frontAt(server.url());
    std::set<std::string> keys;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(connect(http));
        // Key and IV are joined, so two handshakes count as equal only if both values repeat.
        // Asking for 3 of 4 leaves room for one chance repeat.
        keys.insert(toString(*http->SymKey()) + toString(*http->SymIV()));
    }
    EXPECT_GE(keys.size(), 3u) << "four draws of a thousand do not all collide";
}

TEST_F(HttpConnectTest, HandshakeTextsAreSettingsSharedWithTheServer) {
    HttpBehaviour* http = frontAt(server.url());
    HandshakeTexts other;
    // Only the certificate text differs. The first attempt changes it on the client alone and is
    // refused; the second server is configured with the same text and accepts.
    other.certificate = "Xx1234y";
    http->SetHandshakeTexts(other);
    auto c = start(http);
    ASSERT_TRUE(ends(c));
    EXPECT_EQ(c->failures, 1) << "the server refuses a certificate of another text";
    EXPECT_EQ(c->code, devserver::GameService::CODE_BAD_HANDSHAKE);

    devserver::GameConfig cfg = devserver::GameConfig::Defaults();
    cfg.texts = other;
    GameServer matching(cfg);
    http->SetServerURL(matching.url());
    EXPECT_TRUE(connect(http));

    HandshakeTexts bad;
    bad.keySalt = "toolong";
    // The texts are checked when they are set, not at the next handshake, so a wrong setting is
    // thrown back to whoever made it.
    EXPECT_THROW(http->SetHandshakeTexts(bad), std::invalid_argument);
    try {
        // Validates directly to read the message: it must name the setting, httpKeySalt, and must
        // not repeat its value, since these texts are part of the key material.
        bad.Validate();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("httpKeySalt"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find("toolong"), std::string::npos) << "never the value";
    }
    // An empty optional puts the default texts back in force.
    http->SetHandshakeTexts(std::nullopt);
    EXPECT_EQ(http->CurrentHandshakeTexts().certificate, HandshakeTexts::DEFAULT_CERTIFICATE);
}

TEST_F(HttpConnectTest, NoSecretReachesTheLog) {
    HttpBehaviour* http = frontAt(server.url());
    ASSERT_TRUE(connect(http));
    // The second handshake fails its echo check, so the log also contains the error line of that
    // path, where quoting the IV would be tempting.
    server.service().AddFault(FaultSpec{"firstConnect", 1, AnswerSpec::BadEcho()});
    auto c = start(http);
    ASSERT_TRUE(ends(c));
    // The key and IV can still be read after the failed connect, while its cookie is reset.
    // Cookies are therefore taken from the server's record, which has those of both handshakes.
    const std::string key = VESKUtility::Md5Digest::ToHex(http->SymKey()->data(), 16);
    const std::string iv = VESKUtility::Md5Digest::ToHex(http->SymIV()->data(), 16);
    const std::string rawKey(http->SymKey()->begin(), http->SymKey()->end());
    const std::string rawIv(http->SymIV()->begin(), http->SymIV()->end());
    ASSERT_EQ(server.service().Connects().size(), 2u);
    // With an empty log the loop below would check nothing and the test would pass for no reason.
    ASSERT_FALSE(m_log->entries().empty());
    for (const auto& e : m_log->entries()) {
        for (const std::string* secret : {&key, &iv, &rawKey, &rawIv})
            EXPECT_EQ(e.message.find(*secret), std::string::npos) << "a key or IV, in hex or raw";
        for (const auto& connect : server.service().Connects())
            EXPECT_EQ(e.message.find(connect.cookie), std::string::npos) << "a session cookie";
        EXPECT_EQ(e.message.find("RSAKeyValue"), std::string::npos);
    }
}
