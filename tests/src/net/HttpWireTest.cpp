// The game-server wire format on its own: request bodies, error texts, the
// result code of answer bodies, and the messages against protoc.
#include "GameHttpSupport.h"

#include "net/ExceptionDesp.h"
#include "net/HttpAdapter.h"
#include "net/HttpResp.h"
#include "platform/Md5Digest.h"
#include "platform/XXTEA.h"

#include "proto/game_http.pb.h"

#include <gtest/gtest.h>

using Client::Library::ExceptionDesp;
using Client::Library::HttpAdapter;
using Client::Library::HttpResp;
using Client::Library::XXTEA;
using game_test::frame;
using game_test::toBytes;
using game_test::toString;

namespace {
// The session key that both directions share in these tests, 16 bytes long.
const game_test::Bytes kKey = toBytes("0123456789abcdef");

// The payload of a successful answer: an HttpResp message, serialised first and encrypted after.
// The key is a parameter so that a test can also build a payload the reader's key does not open.
// The three numbers differ, so a getter that reads the wrong field is noticed.
std::string encryptedResp(const std::string& resp, const game_test::Bytes& key) {
    vesk::net::HttpResp m;
    m.set_resp(resp);
    m.set_version(3);
    m.set_servertime(4);
    m.set_systblversion(5);
    return toString(XXTEA::Encrypt(toBytes(m.SerializePartialAsString()), key));
}
} // namespace

TEST(HttpWire, EmptyRequestIsFourZeroBytesNeverEncrypted) {
    // An empty message skips both the leading zero byte and the cipher, even with a key at hand
    // and encryption on.
    EXPECT_EQ(HttpAdapter::FormatRequestData({}, kKey, true), game_test::Bytes(4, 0));
    EXPECT_EQ(HttpAdapter::FormatRequestData({}, {}, false), game_test::Bytes(4, 0));
}

TEST(HttpWire, RequestIsAZeroByteAndTheMessageUnderXxtea) {
    const auto body = HttpAdapter::FormatRequestData(toBytes("hello"), kKey, true);
    const auto plain = XXTEA::Decrypt(body, kKey);
    ASSERT_TRUE(plain.has_value());
    // The length is given because the text starts with a zero byte; as a plain C string it would
    // end there. Decrypting returns 6 bytes and not the padded 8, since the length word tells
    // where the message ends.
    EXPECT_EQ(toString(*plain), std::string("\0hello", 6));
    EXPECT_EQ(body.size(), 12u) << "6 bytes padded to 8, and the length word";
    // Encryption off: the same plain form, readable as it is.
    EXPECT_EQ(toString(HttpAdapter::FormatRequestData(toBytes("hello"), kKey, false)), std::string("\0hello", 6));
}

// The first unbroken run of digits counts, wherever it stands. "HTTP/1.1 503" therefore gives 1,
// as the run ends at the dot, and "-5" gives 5, as the sign is no digit. Without digits, or with a
// number too large for an int, the result is 800; 2147483647 is the largest that still fits.
TEST(HttpWire, ErrorTextsGiveTheirFirstRunOfDigits) {
    const std::pair<std::string, int> cases[] = {
        {"800", 800},
        {"503", 503},
        {"HTTP/1.1 503 Service Unavailable", 1},
        {"error 12 then 34", 12},
        {"no digits", 800},
        {"", 800},
        {"99999999999", 800},
        {"2147483647", 2147483647},
        {"-5", 5},
    };
    for (const auto& [text, code] : cases) EXPECT_EQ(HttpAdapter::ParseErrorCode(text), code) << text;
}

// An answer body is one result byte, the 16 raw bytes of the payload's MD5, then the payload. The
// checks go from the outside in: length, digest, then the payload itself.
TEST(HttpWire, AnswerBodiesGiveTheResultCodeTable) {
    vesk::net::ExceptionDesp server;
    server.set_code(905);
    server.set_action(ExceptionDesp::Action_ReturnHome);
    server.set_desp("full");
    vesk::net::ExceptionDesp zero;
    zero.set_code(0);
    zero.set_action(2);
    std::string badDigest = frame(0, encryptedResp("x", kKey));
    // Index 5 lies within the digest, which takes bytes 1 to 16. Flipping one bit there leaves
    // length and payload intact, so the digest check alone can object.
    badDigest[5] = static_cast<char>(badDigest[5] ^ 1);
    struct Case {
        const char* name;
        std::string body;
        int code;
        int action;
    };
    // 18 bytes is the shortest body that passes the length check: 1 + 16 + 1. Up to there an empty
    // body gives 811 and a shorter one 812; then a wrong digest gives 813 and a success payload
    // that cannot be decrypted or parsed 814. With a result byte other than 0 the payload is an
    // unencrypted ExceptionDesp, whose own code is returned. The result byte itself is not the
    // code: 7 here leads to 905. If that message cannot be read, the code is 800.
    const Case cases[] = {
        {"empty", "", 811, 0},
        {"17 bytes", std::string(17, '\0'), 812, 0},
        {"bad digest", badDigest, 813, 0},
        {"success", frame(0, encryptedResp("answer", kKey)), 0, 0},
        {"18 bytes, payload 0", frame(0, std::string(1, '\0')), 0, 0},
        {"18 bytes, payload 1: no valid length word", frame(0, std::string(1, '\1')), 814, 0},
        {"success under another key", frame(0, encryptedResp("answer", toBytes("another key 1234"))), 814, 0},
        {"success payload not a message", frame(0, toString(XXTEA::Encrypt(toBytes("\xff\xff\xff"), kKey))), 814, 0},
        {"error", frame(7, server.SerializePartialAsString()), 905, 4},
        {"error with code 0: an empty answer", frame(7, zero.SerializePartialAsString()), 0, 2},
        {"error of one payload byte", frame(9, "x"), 800, 0},
        {"error payload not a message: unreadable", frame(9, "\xff\xff\xff\xff"), 800, 0},
    };
    for (const auto& c : cases) {
        const auto out = HttpAdapter::ReadAnswer(c.body, kKey, true);
        EXPECT_EQ(out.code, c.code) << c.name;
        EXPECT_EQ(out.action, c.action) << c.name;
    }
    // The loop compared code and action; the contents of a good answer and of an error follow
    // here.
    const auto ok = HttpAdapter::ReadAnswer(frame(0, encryptedResp("answer", kKey)), kKey, true);
    ASSERT_TRUE(ok.resp && ok.data);
    EXPECT_EQ(toString(*ok.resp), "answer");
    EXPECT_EQ(ok.data->SysTblVersion(), 5);
    const auto err = HttpAdapter::ReadAnswer(frame(7, server.SerializePartialAsString()), kKey, true);
    EXPECT_EQ(err.text, "full");
    ASSERT_TRUE(err.data);
    // An error still hands out its data, but without a response body.
    EXPECT_FALSE(err.data->Resp().has_value());
    // A description with code 0 counts as success although the result byte says error.
    const auto zeroCode = HttpAdapter::ReadAnswer(frame(7, zero.SerializePartialAsString()), kKey, true);
    ASSERT_TRUE(zeroCode.resp);
    EXPECT_TRUE(zeroCode.resp->empty()) << "an empty byte array, not none";
    ASSERT_TRUE(zeroCode.data) << "the description still goes to the data listeners";
    // Only a code of exactly 0 makes an empty answer. A negative one stays an error: it is passed
    // on unchanged and has no response body.
    vesk::net::ExceptionDesp negative;
    negative.set_code(-3);
    negative.set_action(1);
    const auto below = HttpAdapter::ReadAnswer(frame(2, negative.SerializePartialAsString()), kKey, true);
    EXPECT_EQ(below.code, -3);
    EXPECT_FALSE(below.resp.has_value());
    // 18 bytes, payload 0: decrypted to nothing, an HttpResp without resp.
    const auto tiny = HttpAdapter::ReadAnswer(frame(0, std::string(1, '\0')), kKey, true);
    ASSERT_TRUE(tiny.data);
    EXPECT_FALSE(tiny.resp.has_value());
}

TEST(HttpWire, PlainAnswersWhileEncryptionIsOff) {
    vesk::net::HttpResp m;
    m.set_resp("plain");
    // No key is needed here, because the payload is parsed as it stands. The same body read with
    // encryption on gives 814 below.
    const auto out = HttpAdapter::ReadAnswer(frame(0, m.SerializePartialAsString()), std::nullopt, false);
    EXPECT_EQ(out.code, 0);
    ASSERT_TRUE(out.resp);
    EXPECT_EQ(toString(*out.resp), "plain");
    EXPECT_EQ(HttpAdapter::ReadAnswer(frame(0, m.SerializePartialAsString()), std::nullopt, true).code, 814)
        << "no session key: nothing to decrypt with";
}

TEST(HttpWire, DigestIsComparedAsLowerCaseText) {
    const std::string body = frame(0, "payload");
    // The check takes the whole body, result byte included, and finds digest and payload in it by
    // their positions.
    EXPECT_TRUE(HttpAdapter::CheckDigest(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    const auto md5 = Client::Library::VESKUtility::Md5Digest::HexOf("payload");
    // The digest travels as 16 raw bytes from offset 1. Turned into hex they must equal the MD5
    // text of the payload alone; the result byte is not covered.
    EXPECT_EQ(Client::Library::VESKUtility::Md5Digest::ToHex(reinterpret_cast<const std::uint8_t*>(body.data()) + 1,
                                                             16),
              md5);
}

// Sets the C++ classes against protoc as an independent reader and writer of the same messages.
// The directory is handed to its encode and decode calls.
class HttpMessages : public ::testing::Test {
protected:
    vesk::testing::TempDir dir;
};

TEST_F(HttpMessages, ZeroExceptionDespWritesItsNumbersButNoAbsentText) {
    ExceptionDesp e;
    const auto bytes = toString(e.Serialize());
    // Numbers are written even when they are 0, whereas a text that was not set is left out.
    EXPECT_EQ(game_test::protocDecode("vesk.net.ExceptionDesp", bytes, dir),
              "code: 0\naction: 0\nserverTime: 0\nsysTblVersion: 0\nversion: 0\n");
    // An empty text is set, not absent, so it goes onto the wire and the reader can tell the two
    // apart.
    e.desp = "";
    EXPECT_NE(game_test::protocDecode("vesk.net.ExceptionDesp", toString(e.Serialize()), dir).find("desp: \"\""),
              std::string::npos);
    EXPECT_FALSE(e.Resp().has_value());
}

TEST_F(HttpMessages, ProtocBytesDecodeIntoTheResponseClasses) {
    // The doubled backslashes leave octal escapes for protoc to resolve, which makes resp the two
    // bytes 01 02. The server time does not fit into 32 bits, so a narrower field would lose part
    // of it.
    const std::string text = "resp: \"\\001\\002\"\n"
                             "datas { key: \"hero\" data: \"abc\" opType: 2 version: 9 }\n"
                             "datas { key: \"bag\" data: \"\" opType: 1 version: 10 }\n"
                             "version: 11 serverTime: 1700000000000 sysTblVersion: 12\n";
    const auto r = HttpResp::Parse(toBytes(game_test::protocEncode("vesk.net.HttpResp", text, dir)));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->resp, toBytes("\x01\x02"));
    ASSERT_EQ(r->DataList()->Count(), 2);
    EXPECT_EQ(r->DataList()->Get(0)->key, "hero");
    EXPECT_EQ(toString(r->DataList()->Get(0)->data), "abc");
    EXPECT_EQ(r->DataList()->Get(1)->opType, 1);
    EXPECT_EQ(r->DataList()->Get(1)->version, 10);
    EXPECT_EQ(r->Version(), 11);
    EXPECT_EQ(r->ServerTime(), 1700000000000);
    EXPECT_EQ(r->SysTblVersion(), 12);

    const std::string errText = "code: 901 action: 7 desp: \"\xe4\xbc\x9a\xe8\xaf\x9d\" serverTime: 1 sysTblVersion: 2 "
                                "version: 3 datas { key: \"k\" data: \"d\" opType: 0 version: 0 }";
    const auto e = ExceptionDesp::Parse(toBytes(game_test::protocEncode("vesk.net.ExceptionDesp", errText, dir)));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, 901);
    EXPECT_EQ(e->action, ExceptionDesp::Action_Relaunch);
    // The text must come through as the same UTF-8 bytes, two characters of three bytes each.
    EXPECT_EQ(e->desp.value_or(""), "\xe4\xbc\x9a\xe8\xaf\x9d");
    EXPECT_EQ(e->DataList()->Count(), 1);
    // And back: the C++ encoding reads the same in protoc.
    EXPECT_EQ(game_test::protocDecode("vesk.net.HttpResp", toString(r->Serialize()), dir),
              game_test::protocDecode("vesk.net.HttpResp", game_test::protocEncode("vesk.net.HttpResp", text, dir),
                                      dir));
}

TEST_F(HttpMessages, FieldNumbersAreThoseOfTheWireFormat) {
    // Each field alone, by its tag: key = (tag << 3) | wire type.
    vesk::net::DataItem item;
    item.set_key("a");
    // Tag 1 with wire type 2 (length-delimited): 1 << 3 | 2 = 0x0a.
    EXPECT_EQ(item.SerializePartialAsString()[0], '\x0a');
    vesk::net::ExceptionDesp e;
    // An empty item is enough, since its key and a length of 0 are written all the same. The key
    // is 7 << 3 | 2 = 0x3a.
    e.add_datas();
    EXPECT_EQ(e.SerializePartialAsString()[0], '\x3a') << "datas is tag 7";
    vesk::net::HttpResp h;
    // A number has wire type 0, so tag 5 gives 5 << 3 = 0x28.
    h.set_systblversion(1);
    EXPECT_EQ(h.SerializePartialAsString()[0], '\x28') << "sysTblVersion is tag 5";
    // 16 << 3 = 128 no longer fits into the seven bits of one varint byte, so the key takes two,
    // 80 01, and the value 01 follows.
    EXPECT_EQ(game_test::protocDecode("vesk.net.ConnectReq", std::string("\x80\x01\x01", 3), dir),
              "allowUpdate: true\n")
        << "tag 16";
    // 0x40 is 8 << 3, so payTime is tag 8; 0x28 in the next check is tag 5.
    EXPECT_EQ(game_test::protocDecode("vesk.net.GMPayReq", std::string("\x40\x05", 2), dir), "payTime: 5\n");
    EXPECT_EQ(game_test::protocDecode("vesk.net.ConnectResp", std::string("\x28\x01", 2), dir),
              "smallGameDownloadEnabled: true\n");
}
