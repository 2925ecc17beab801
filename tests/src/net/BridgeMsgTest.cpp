// Frames of the event-bus bridge protocol: JSON forms, text forms, reply addresses.
#include "net/BridgeMsg.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <set>
#include <stdexcept>

using Client::Library::BridgeBody;
using Client::Library::BridgeHeaders;
using Client::Library::BridgeMsg;
using nlohmann::json;

namespace {
json encoded(const BridgeMsg& m) {
    const auto b = m.Encode();
    return json::parse(std::string(b.begin(), b.end()));
}
} // namespace

TEST(BridgeMsg, EncodedForms) {
    EXPECT_EQ(encoded(BridgeMsg("register", "room")), json::parse(R"({"type":"register","address":"room"})"));
    EXPECT_EQ(encoded(BridgeMsg("publish", "room", std::nullopt, "hi")),
              json::parse(R"({"type":"publish","address":"room","headers":{},"body":{"msg":"hi"}})"));
    EXPECT_EQ(encoded(BridgeMsg("send", "p", BridgeHeaders{{"a", "1"}}, "{}", "r-1")),
              json::parse(
                  R"({"type":"send","address":"p","replyAddress":"r-1","headers":{"a":"1"},"body":{"msg":"{}"}})"));
    // Text that is not UTF-8 still makes a valid frame.
    EXPECT_NO_THROW(encoded(BridgeMsg("send", "x", {}, std::string("\xff\xfe", 2))));
}

TEST(BridgeMsg, DecodesWhatTheBridgeSends) {
    const std::string frame =
        R"({"type":"message","address":"r","headers":{"url":"p","n":3},"body":{"msg":"ok"},"send":true})";
    BridgeMsg m = BridgeMsg::Decode(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
    EXPECT_EQ(m.type, "message");
    EXPECT_EQ(m.address, "r");
    EXPECT_FALSE(m.replyAddress);
    ASSERT_TRUE(m.body);
    EXPECT_EQ(m.body->msg, "ok");
    ASSERT_TRUE(m.headers);
    EXPECT_EQ(m.headers->at("url"), "p");
    EXPECT_EQ(m.headers->at("n"), "3");
    const std::string noBody = R"({"type":"err","message":"unknown_address"})";
    BridgeMsg e = BridgeMsg::Decode(reinterpret_cast<const std::uint8_t*>(noBody.data()), noBody.size());
    EXPECT_EQ(e.type, "err");
    EXPECT_FALSE(e.body);
    for (const std::string bad : {"{nope", "[1,2]", ""})
        EXPECT_THROW(BridgeMsg::Decode(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size()),
                     std::runtime_error)
            << bad;
}

TEST(BridgeMsg, TextForms) {
    EXPECT_EQ(BridgeBody("hello").ToString(), "BridgeBody.msg = hello");
    EXPECT_EQ(BridgeMsg("send", "echo", {}, "hi", "r-2").ToString(),
              "type send, address echo, replyAddress r-2, body BridgeBody.msg = hi");
    EXPECT_EQ(BridgeMsg("register", "room").ToString(), "type register, address room, replyAddress , body ");
}

TEST(BridgeMsg, ReplyAddressesAreRandomUuids) {
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string u = Client::Library::NewUuid();
        EXPECT_TRUE(std::regex_match(u, form)) << u;
        seen.insert(u);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(BridgeMsg, TheWriterEscapesAndTheReaderUnescapes) {
    const std::string texts[] = {"plain",
                                 "quote \" backslash \\ slash /",
                                 std::string("nul \0 and \x01 \x1f", 13),
                                 "tab\tline\nret\r\b\f",
                                 "中文 and emoji \xF0\x9F\x98\x80",
                                 std::string("bad \xff\xfe utf-8 \xC0\xAF", 15),
                                 std::string(3000, 'x')};
    for (const std::string& t : texts) {
        BridgeMsg m("send", t, BridgeHeaders{{t, t}}, t, t);
        const auto bytes = m.Encode();
        // Another JSON reader agrees with ours.
        const json j = json::parse(std::string(bytes.begin(), bytes.end()));
        const std::string expected = j["address"].get<std::string>();
        if (t.find('\xff') == std::string::npos) {
            EXPECT_EQ(expected, t);
        }
        BridgeMsg back = BridgeMsg::Decode(bytes);
        EXPECT_EQ(back.address, expected);
        EXPECT_EQ(back.replyAddress, expected);
        ASSERT_TRUE(back.body);
        EXPECT_EQ(back.body->msg, expected);
        EXPECT_EQ(back.headers->at(expected), expected);
    }
}

TEST(BridgeMsg, TheReaderTakesAnyJsonAndRefusesWhatIsNot) {
    auto decode = [](const std::string& s) {
        return BridgeMsg::Decode(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    BridgeMsg m = decode(
        " {\"x\":[1,-2.5e3,{\"y\":[true,false,null]}],\"type\" : \"message\",\"body\":{\"msg\":12,\"o\":{}},"
        "\"headers\":{\"a\":\"\\u00e9\\ud83d\\ude00\",\"n\":null},\"address\":\"\\/a\"} \n");
    EXPECT_EQ(m.type, "message");
    EXPECT_EQ(m.address, "/a");
    ASSERT_TRUE(m.body);
    EXPECT_EQ(m.body->msg, "12") << "a msg that is not text keeps its JSON text";
    EXPECT_EQ(m.headers->at("a"), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(m.headers->at("n"), "null");
    EXPECT_EQ(decode(R"({"type":"message","body":{"msg":null}})").body->msg, "");
    EXPECT_EQ(decode(R"({"type":"x","address":"\ud800"})").address, "\xEF\xBF\xBD") << "a lone surrogate";
    const std::string bad[] = {"",
                               "{",
                               "{\"type\":}",
                               "{\"type\":\"a\",}",
                               "{\"type\":\"a\"} x",
                               "{type:1}",
                               "{\"a\":tru}",
                               "{\"a\":01}",
                               "{\"a\":1.}",
                               "{\"a\":\"\\q\"}",
                               "{\"a\":\"\\u12\"}",
                               std::string("{\"a\":\"line\nbreak\"}"),
                               "{\"a\":\"open",
                               "{\"a\":[1,2}",
                               std::string(300, '[') + std::string(300, ']'),
                               "\"just text\""};
    for (const std::string& b : bad) {
        if (!b.empty() && b.front() == '"') continue; // a text is a fine member value
        EXPECT_THROW(decode("{\"n\":" + b + "}"), std::runtime_error) << b;
    }
    for (const std::string& b : bad) EXPECT_THROW(decode(b), std::runtime_error) << b;
}

namespace {
// `levels` containers nested inside one another around a 1: objects as {"a":…}, arrays as […],
// or both in turn (an object outermost).
std::string nested(const std::string& kind, int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        const bool object = kind == "objects" || (kind == "mixed" && i % 2 == 0);
        open += object ? "{\"a\":" : "[";
        close += object ? '}' : ']';
    }
    return open + "1" + std::string(close.rbegin(), close.rend());
}
} // namespace

// The frame's own object is the first level: 256 levels in all are read,
// the 257th is refused, whichever value holds the nesting. The reader
// recurses once per level, so a frame nested a million deep must be refused
// before it exhausts the stack.
TEST(BridgeMsg, NestingDeeperThan256LevelsIsRefusedWherever) {
    struct Case {
        const char* where;
        std::string before, after;
        int outer; // levels around the nested value: the frame, and body or headers
    };
    const Case places[] = {
        {"an unknown member", R"({"type":"message","address":"room","x":)", "}", 1},
        {"the body's msg", R"({"type":"message","address":"room","body":{"msg":)", "}}", 2},
        {"a body member", R"({"type":"message","address":"room","body":{"msg":"m","x":)", "}}", 2},
        {"a header", R"({"type":"message","address":"room","headers":{"h":)", "}}", 2},
    };
    for (const Case& p : places) {
        for (const std::string kind : {"objects", "arrays", "mixed"}) {
            const int deepest = 256 - p.outer;
            const std::string ok = p.before + nested(kind, deepest) + p.after;
            EXPECT_NO_THROW(BridgeMsg::Decode(reinterpret_cast<const std::uint8_t*>(ok.data()), ok.size()))
                << p.where << ", " << kind << ": 256 levels";
            for (int levels : {deepest + 1, 1000000}) {
                const std::string deep = p.before + nested(kind, levels) + p.after;
                try {
                    BridgeMsg::Decode(reinterpret_cast<const std::uint8_t*>(deep.data()), deep.size());
                    ADD_FAILURE() << p.where << ", " << kind << ": " << p.outer + levels << " levels were read";
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "bridge frame: nested too deeply") << p.where << ", " << kind;
                }
            }
        }
    }
    // What a 256-level value holds is still read: a message's text keeps its JSON.
    const std::string atLimit = R"({"type":"message","address":"room","body":{"msg":)" + nested("arrays", 254) + "}}";
    const BridgeMsg m = BridgeMsg::Decode(reinterpret_cast<const std::uint8_t*>(atLimit.data()), atLimit.size());
    ASSERT_TRUE(m.body);
    EXPECT_EQ(m.body->msg, nested("arrays", 254));
}

// Levels are counted down again when a value closes: any number of sibling
// containers at the second level is no deeper than one of them.
TEST(BridgeMsg, SiblingContainersDoNotAddUpToDepth) {
    for (const std::string sibling : {"{}", "[]", "{\"a\":1}", "[1]"}) {
        std::string frame = R"({"type":"message","address":"room","x":[)";
        for (int i = 0; i < 1000; ++i) frame += (i ? "," : "") + sibling;
        frame += "],\"body\":{\"msg\":" + nested("mixed", 254) + "}}";
        EXPECT_NO_THROW(BridgeMsg::Decode(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()))
            << sibling;
    }
}
