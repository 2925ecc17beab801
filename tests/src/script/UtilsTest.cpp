// Value utilities of Utils and the weighted random choice.
#include "engine/core/Random.h"
#include "support/engine/EngineFixture.h"

#include "script/Utility.h"
#include "script/Utils.h"

#include "engine/core/TypeRegistry.h"
#include "platform/InternalTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

using namespace vesk::testing;
using Client::Library::Utility;
using Client::Library::Utils;
using Bytes = std::vector<std::uint8_t>;

namespace {

class UtilsTest : public EngineTest {
protected:
    // The random generator and the game time are process-wide state. Putting both back here, even
    // after a failed assertion, keeps a fixed draw or a time factor from leaking into the next
    // test.
    ~UtilsTest() override {
        engine::Random::setGenerator(nullptr);
        Client::Library::InternalTime::ResetForTests();
    }
    // Every draw returns the given value on [0, 1].
    void draws(float v) {
        engine::Random::setGenerator([v] { return v; });
    }
};

enum class Mode { Fast, Slow };

// Both handlers are public in C++. Whether Send treats one as public depends on the flag given at
// registration, which is why Secret can stand for a non-public method.
class Receiver : public engine::Object {
public:
    std::vector<std::string> got;
    void OnHit(const std::string& s) { got.push_back("hit:" + s); }
    void Secret(const std::string& s) { got.push_back("secret:" + s); }
};
// Adds no handlers of its own, so a message sent to it must be found through the base class.
class DerivedReceiver : public Receiver {};

// A virtual handler registered on the base class and its override on the derived one.
class Shape : public engine::Object {
public:
    std::vector<std::string> got;
    virtual void Draw(const std::string& s) { got.push_back("shape:" + s); }
};
class Circle : public Shape {
public:
    void Draw(const std::string& s) override { got.push_back("circle:" + s); }
};
// Inherits the override without registering anything, which checks that lookup climbs more than
// one level and still runs Circle's version.
class Ring : public Circle {};
// The same name taking another argument is a second method, not an override.
class Labelled : public Shape {
public:
    // The parameter type differs, so this hides Shape::Draw without overriding it. Both remain
    // separate candidates under one name.
    void Draw(const int& n) { got.push_back("labelled:" + std::to_string(n)); }
};

} // namespace

template <>
struct Client::Library::EnumMembers<Mode> {
    // ParseEnum looks names up in this list, since C++ has no names of enumerators at run time.
    // The specialization must stand before the first use of ParseEnum<Mode>. An enumerator left
    // out here could not be parsed.
    static constexpr std::pair<std::string_view, Mode> list[] = {{"Fast", Mode::Fast}, {"Slow", Mode::Slow}};
};

TEST_F(UtilsTest, ToleranceComparisons) {
    EXPECT_FALSE(Utils::Equals(0.0f, 0.001f)) << "a difference equal to the tolerance is outside it";
    EXPECT_TRUE(Utils::Equals(1.0f, 1.0009f));
    EXPECT_TRUE(Utils::Equals(1.0f, 1.4f, 0.5f));
    EXPECT_TRUE(Utils::IsZero(-0.0009f));
    EXPECT_FALSE(Utils::IsZero(0.001f));
    EXPECT_TRUE(Utils::Equals(glm::vec2(1, 2), glm::vec2(1.0005f, 2)));
    EXPECT_FALSE(Utils::Equals(glm::vec2(1, 2), glm::vec2(1, 2.01f)));
    EXPECT_TRUE(Utils::Equals(glm::vec3(1, 2, 3), glm::vec3(1, 2, 3.0005f)));
    EXPECT_FALSE(Utils::Equals(glm::vec3(1, 2, 3), glm::vec3(1, 2, 3.5f)));
}

TEST_F(UtilsTest, ByteArrays) {
    Bytes empty1, empty2, a{1, 2}, b{1, 2}, c{1, 3}, d{1};
    // The cast selects the pointer overload for byte arrays; two bare nullptr arguments would not
    // name a type. Two nulls are equal, but null and an empty array are not.
    EXPECT_TRUE(Utils::Equals(static_cast<const Bytes*>(nullptr), nullptr));
    EXPECT_FALSE(Utils::Equals(nullptr, &empty1));
    EXPECT_TRUE(Utils::Equals(empty1, empty2));
    EXPECT_TRUE(Utils::Equals(a, b));
    EXPECT_FALSE(Utils::Equals(a, c));
    EXPECT_FALSE(Utils::Equals(a, d));
    // Concat returns the bytes of the first array followed by those of the second, and an empty
    // side adds nothing.
    EXPECT_EQ(Utils::Concat(empty1, a), a);
    EXPECT_EQ(Utils::Concat(a, c), (Bytes{1, 2, 1, 3}));
}

TEST_F(UtilsTest, Vectors) {
    glm::vec2 v(3, 4);
    // The new vector is the given direction times the old length. (3,4) has length 5, so (0,1)
    // gives (0,5). The direction is not normalized: (0,2) doubles the result to (0,10), so callers
    // who want to keep the length must pass a unit vector.
    Utils::ChangeDir(v, glm::vec2(0, 1));
    EXPECT_EQ(v, glm::vec2(0, 5));
    v = glm::vec2(3, 4);
    Utils::ChangeDir(v, glm::vec2(0, 2));
    EXPECT_EQ(v, glm::vec2(0, 10));
    // The flat form uses the ground plane: x and z are kept, y is dropped. The way back puts 0
    // into y, so a height is lost in a round trip.
    EXPECT_EQ(Utils::ToVec2(glm::vec3(1, 2, 3)), glm::vec2(1, 3));
    EXPECT_EQ(Utils::ToVec3(glm::vec2(1, 2)), glm::vec3(1, 0, 2));
    // Despite its name this is the largest finite float, so arithmetic such as subtracting it from
    // itself gives 0 and not NaN.
    EXPECT_EQ(Utils::Infinity().x, 3.4028235e38f);
    EXPECT_FALSE(std::isinf(Utils::Infinity().z));
}

TEST_F(UtilsTest, ScramblerIsItsOwnInverse) {
    // Zero, both signs and the smallest int are included because the round trip must hold over the
    // full range without overflow trouble.
    for (std::int32_t i : {0, 1, -1, 0x12345678, std::numeric_limits<std::int32_t>::min(), 123456789}) {
        EXPECT_EQ(Utils::Decode(Utils::Encode(i)), i);
        EXPECT_EQ(Utils::Encode(Utils::Encode(i)), i);
    }
    EXPECT_NE(Utils::Encode(0x12345678), 0x12345678);
    // The floats are built from bit patterns and compared as bits. One of them is a NaN, which is
    // unequal even to itself, so a comparison by value would fail although the round trip is
    // exact.
    for (std::uint32_t bits : {0x3f800000u, 0x7fc00001u, 0x00000001u, 0xff800000u, 0x12345678u}) {
        float f;
        std::memcpy(&f, &bits, 4);
        float twice = Utils::Encode(Utils::Encode(f));
        std::uint32_t back;
        std::memcpy(&back, &twice, 4);
        EXPECT_EQ(back, bits);
    }
    glm::vec3 v(1.5f, -2.25f, 1e10f);
    EXPECT_EQ(Utils::Decode(Utils::Encode(v)), v);
}

TEST_F(UtilsTest, Md5OfTexts) {
    EXPECT_EQ(Utils::Md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Utils::Md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Utils::Md5("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    // Non-ASCII text is digested as its UTF-8 bytes, as md5sum sees them.
    std::string text = "资源更新 é";
    TempDir dir;
    { std::ofstream(dir.file("t"), std::ios::binary) << text; }
    // The file must be complete before md5sum reads it, which is why the stream is a temporary
    // that closes at the end of its statement. The command prints the digest and then the file
    // name; the first 32 characters are the 128 bits in hexadecimal.
    auto out = commandOutput("md5sum '" + dir.file("t") + "'");
    EXPECT_EQ(Utils::Md5(text), out.substr(0, 32));
}

TEST_F(UtilsTest, TextEqualityAndParsing) {
    // A missing text and an empty one count as equal, which saves callers a null check. Otherwise
    // the comparison is exact and case matters.
    EXPECT_TRUE(Utils::IsStrEqual(std::nullopt, std::string()));
    EXPECT_TRUE(Utils::IsStrEqual(std::nullopt, std::nullopt));
    EXPECT_FALSE(Utils::IsStrEqual(std::string(), std::string("a")));
    EXPECT_FALSE(Utils::IsStrEqual(std::string("Ab"), std::string("ab")));
    EXPECT_TRUE(Utils::IsStrEqual(std::string("ab"), std::string("ab")));

    // Surrounding white space is allowed and one sign may stand directly before the digits. A
    // second sign, a gap after the sign or a fraction gives the fallback. 2147483648 is one above
    // the largest int and fails too, while -2147483648 just fits.
    const std::pair<const char*, std::int32_t> ints[] = {
        {"42", 42},  {" -7 ", -7},   {"+5", 5},          {"abc", -1},
        {"", -1},    {"1.5", -1},    {"2147483648", -1}, {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"1 2", -1}, {"+-5", -1},    {"-+5", -1},        {"--5", -1},
        {"++5", -1}, {"+ 5", -1},    {"- 5", -1},        {"+", -1},
        {"-", -1},   {"\t+12\n", 12}};
    for (auto [s, v] : ints) EXPECT_EQ(Utils::TryParseInt(std::string(s)), v) << s;
    // The default fallback of -1 cannot be told apart from a parsed "-1". A caller who needs to
    // know the difference has to pass another fallback.
    EXPECT_EQ(Utils::TryParseInt(std::string("x"), 5), 5);
    EXPECT_EQ(Utils::TryParseInt(std::nullopt), -1);

    // Group commas are accepted, so "1,234.5" gives 1234.5, and digits may be missing on one side
    // of the point. An exponent without digits or a second point gives the fallback.
    const std::pair<const char*, float> floats[] = {{"1.5", 1.5f},        {" -2.25 ", -2.25f}, {"1e3", 1000.0f},
                                                    {"1,234.5", 1234.5f}, {".5", 0.5f},        {"5.", 5.0f},
                                                    {"abc", -1.0f},       {"", -1.0f},         {"1e", -1.0f},
                                                    {"1.2.3", -1.0f}};
    for (auto [s, v] : floats) EXPECT_EQ(Utils::TryParseFloat(std::string(s)), v) << s;
    EXPECT_EQ(Utils::TryParseFloat(std::nullopt), -1.0f);
    EXPECT_EQ(Utils::TryParseFloat(std::string("?"), 3.0f), 3.0f);
    // A number too large for a float becomes infinity and not the fallback, unlike the integer
    // form, where overflow counts as a failure.
    EXPECT_TRUE(std::isinf(Utils::TryParseFloat(std::string("1e60"))));
}

TEST_F(UtilsTest, AssertLogs) {
    // A true condition logs nothing, so this text must not appear among the errors below. A false
    // one logs an error and carries on; the version without a text ends in a full stop, the other
    // appends the text after a space.
    Utils::Assert(true, std::string("never"));
    Utils::Assert(false);
    Utils::Assert(false, std::string("m"));
    EXPECT_EQ(m_log->messages(engine::LogLevel::Error),
              (std::vector<std::string>{"assert failed.", "assert failed m"}));
}

TEST_F(UtilsTest, DoWithBranches) {
    int win = 0, lose = 0;
    // The draws cover both ends of the range. A possibility of 1 wins even at a draw of 1, since
    // the comparison is u <= possibility. The sure loser is -1 and not 0, because a draw of
    // exactly 0 would still win at 0.
    for (float u : {0.0f, 0.5f, 1.0f}) {
        draws(u);
        Utils::DoWith(
            1.0f, [&] { ++win; }, [&] { ++lose; });
        Utils::DoWith(
            -1.0f, [&] { ++win; }, [&] { ++lose; });
    }
    EXPECT_EQ(win, 3);
    EXPECT_EQ(lose, 3);
    draws(0.5f);
    Utils::DoWith(0.5f, [&] { ++win; }) /* u <= possibility wins */;
    EXPECT_EQ(win, 4);
    Utils::DoWith(0.4f, [&] { ++win; }); // losing draw without a lose action does nothing
    // The draw of 0.5 wins against 0.9, so the win action is needed and its absence is an error.
    // The lose action, by contrast, may be left out.
    EXPECT_THROW(Utils::DoWith(0.9f, nullptr), std::invalid_argument);
    // Null puts the engine's own generator back. The loop then checks that its values stay within
    // 0 and 1, both ends allowed, which is the range DoWith relies on.
    engine::Random::setGenerator(nullptr);
    for (int i = 0; i < 1000; ++i) {
        float v = engine::Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST_F(UtilsTest, TimeScaleRestoresTheNormalFixedStep) {
    // The physics step shrinks with the time scale: 0.02 x 0.5 = 0.01. The second call must give
    // 0.02 x 0.25 = 0.005; starting from the already reduced step would give 0.0025, and the step
    // would drift with each change.
    engine::Time::setFixedDeltaTime(0.02f);
    Utils::SetTimeScale(0.5f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.01f);
    Utils::SetTimeScale(0.25f);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.005f) << "scaled from the normal step, not the current one";
    Utils::SetTimeScale(1.0f);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    // The scale is 1 at this moment, so the new step is taken as the normal one. Half speed then
    // gives 0.04 x 0.5 = 0.02, and returning to 1 restores 0.04.
    engine::Time::setFixedDeltaTime(0.04f); // changed elsewhere: the new normal step
    Utils::SetTimeScale(0.5f);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
    Utils::SetTimeScale(1.0f);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.04f);

    // The blend factor is speed times frame time, clamped to 0 and 1: 5 x 0.1 = 0.5, while 50 x
    // 0.1 = 5 is cut to 1 and a negative speed gives 0.
    tick(0.1);
    EXPECT_FLOAT_EQ(Utils::AlphaBydeltaTime(5.0f), 0.5f);
    EXPECT_FLOAT_EQ(Utils::AlphaBydeltaTime(50.0f), 1.0f);
    EXPECT_FLOAT_EQ(Utils::AlphaBydeltaTime(-1.0f), 0.0f);
}

TEST_F(UtilsTest, TimeScaleGoesThroughTheGameTimeAndItsFactor) {
    using Client::Library::InternalTime;
    // The game scale and the factor are kept apart and the engine receives their product, here 0.5
    // x 2 = 1. Because the game scale is stored by itself, setting the factor back to 1 brings the
    // engine to 0.5 without another SetTimeScale.
    InternalTime::setTimeScalefactor(2.0f);
    Utils::SetTimeScale(0.5f);
    EXPECT_FLOAT_EQ(InternalTime::timeScale(), 0.5f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "scale x factor";
    InternalTime::setTimeScalefactor(1.0f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f) << "the slow motion survives a factor change";
    Utils::SetTimeScale(1.0f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);

    // The blend factor uses the game's frame time, which counts the factor again.
    InternalTime::setTimeScalefactor(2.0f);
    // With a game scale of 1 and a factor of 2, a frame of 0.1 becomes 0.2 in the engine. The
    // game's frame time multiplies by the factor once more, giving 0.4, so a speed of 3 reaches
    // 1.2 and is clamped to 1.
    tick(0.1);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.2f);
    EXPECT_FLOAT_EQ(Utils::AlphaBydeltaTime(1.0f), 0.4f);
    EXPECT_FLOAT_EQ(Utils::AlphaBydeltaTime(3.0f), 1.0f);
}

TEST_F(UtilsTest, SendCallsTheOverrideOfAVirtualHandlerOnce) {
    // Base and override are both registered under one name, and both fit a Circle. Send has to see
    // them as one method and make a single virtual call; otherwise the text would arrive twice or
    // the call would be ambiguous.
    Utils::RegisterMessage("Draw", &Shape::Draw);
    Utils::RegisterMessage("Draw", &Circle::Draw);
    Circle c;
    EXPECT_TRUE(Utils::Send(&c, "draw", std::any(std::string("a"))));
    EXPECT_EQ(c.got, std::vector<std::string>{"circle:a"});
    Ring r; // inherits the override
    EXPECT_TRUE(Utils::Send(&r, "Draw", std::any(std::string("b"))));
    EXPECT_EQ(r.got, std::vector<std::string>{"circle:b"});
    // A plain Shape must run its own version, although Circle's handler is registered under the
    // same name.
    Shape s;
    EXPECT_TRUE(Utils::Send(&s, "Draw", std::any(std::string("c"))));
    EXPECT_EQ(s.got, std::vector<std::string>{"shape:c"});
    // DeclaredOnly restricts the search to handlers registered for the object's own class. Circle
    // registered its override itself, so it is still found.
    EXPECT_TRUE(Utils::Send(&c, "Draw", std::any(std::string("d")), 21 | Utils::DeclaredOnly));
    EXPECT_EQ(c.got, (std::vector<std::string>{"circle:a", "circle:d"}));

    Utils::RegisterMessage("Draw", &Labelled::Draw);
    Labelled l;
    // The base method taking a string and the new one taking an int both match by name. Send does
    // not choose by the argument's type but throws, and it does so before a handler runs, so
    // nothing is recorded.
    EXPECT_THROW(Utils::Send(&l, "Draw", std::any(std::string("e"))), std::runtime_error)
        << "two methods of that name with different arguments";
    EXPECT_TRUE(l.got.empty());
}

TEST_F(UtilsTest, SendFindsMethodsByName) {
    Utils::RegisterMessage("OnHit", &Receiver::OnHit);
    // The false registers the handler as non-public; Send then skips it unless NonPublic is among
    // the flags.
    Utils::RegisterMessage("Secret", &Receiver::Secret, false);
    DerivedReceiver r;
    EXPECT_TRUE(Utils::Send(&r, "onhit", std::any(std::string("a")))) << "default flags ignore case";
    // Passing flags replaces the defaults completely. IgnoreCase is not among them here, so
    // "onhit" no longer matches "OnHit".
    EXPECT_FALSE(Utils::Send(&r, "onhit", std::any(std::string("a")), Utils::Instance | Utils::Public));
    EXPECT_FALSE(Utils::Send(&r, "Secret", std::any(std::string("b")))) << "not public";
    EXPECT_TRUE(Utils::Send(&r, "Secret", std::any(std::string("b")), Utils::Instance | Utils::NonPublic));
    EXPECT_FALSE(Utils::Send(&r, "OnHit", std::any(std::string("c")), 21 | Utils::DeclaredOnly))
        << "declared on the base class";
    // An unknown name is reported by the return value, whereas a sender of the wrong type or a
    // null target throws. An optional handler can therefore be tried without catching anything.
    EXPECT_FALSE(Utils::Send(&r, "Missing", std::any()));
    // Just the two successful calls left a trace, so the refused ones did not run a handler before
    // returning false.
    EXPECT_EQ(r.got, (std::vector<std::string>{"hit:a", "secret:b"}));
    EXPECT_THROW(Utils::Send(&r, "OnHit", std::any(12)), std::invalid_argument) << "sender of the wrong type";
    EXPECT_THROW(Utils::Send(nullptr, "OnHit", std::any()), std::invalid_argument);

    // Static handlers of a registered class come from the type registry.
    engine::TypeInfo info;
    info.fullName = "Tests.DerivedReceiver";
    info.type = typeid(DerivedReceiver);
    std::string staticGot;
    info.staticMethods["Ping"] = [&](const std::string& s) { staticGot = s; };
    engine::TypeRegistry::instance().add(info);
    EXPECT_TRUE(Utils::Send(&r, "PING", std::any(std::string("s")), Utils::Static | Utils::Public | Utils::IgnoreCase));
    EXPECT_EQ(staticGot, "s");
    EXPECT_FALSE(Utils::Send(&r, "Ping", std::any(std::string("s")))) << "default flags look at instance methods";
}

TEST_F(UtilsTest, GenericHelpersAndFromJson) {
    std::vector<int> in{1, 2, 3};
    // Map takes a pointer and returns an optional: a null input gives an empty optional instead of
    // an empty list, so the result must be checked or known to be present before it is
    // dereferenced.
    auto out = Utils::Map<int, std::string>(&in, [](const int& v) { return std::to_string(v * 2); });
    EXPECT_EQ(*out, (std::vector<std::string>{"2", "4", "6"}));
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_FALSE((Utils::Map<int, int>(nullptr, [](const int& v) { return v; })).has_value());
    EXPECT_EQ(Utils::ParseEnum<Mode>("Slow"), Mode::Slow);
    // Unlike Send with its default flags, ParseEnum respects case, and an unknown name throws
    // instead of giving a default value.
    EXPECT_THROW(Utils::ParseEnum<Mode>("slow"), std::invalid_argument);
    int a = 1, b = 2;
    Utils::Swap(a, b);
    EXPECT_EQ(a, 2);
    std::map<std::string, int> dict{{"k", 7}};
    // The third argument is returned when the key is absent; the dictionary is not changed by the
    // lookup.
    EXPECT_EQ(Utils::TryGet(&dict, std::string("k"), 0), 7);
    EXPECT_EQ(Utils::TryGet(&dict, std::string("x"), -3), -3);

    // The values stay JSON because text and number are mixed; a map to a single C++ type could not
    // hold both.
    auto cfg = Utils::FromJson<std::map<std::string, nlohmann::ordered_json>>(R"({"server":"http://h/","port":8080})");
    EXPECT_EQ(cfg["server"], "http://h/");
    EXPECT_EQ(cfg["port"], 8080);
    try {
        Utils::FromJson<nlohmann::ordered_json>("{\"a\": ");
        // Reached only if the broken text was accepted. The catch names parse_error, so an
        // exception of another type would fail the test as well.
        FAIL();
    } catch (const nlohmann::json::parse_error& e) {
        EXPECT_NE(std::string(e.what()).find("parse error"), std::string::npos);
    }
    // The text is valid JSON but an array, which cannot become a map. The failure comes from the
    // conversion, so the library's common base exception is expected rather than parse_error.
    EXPECT_THROW((Utils::FromJson<std::map<std::string, int>>("[1,2]")), nlohmann::json::exception);
}

// ---------------------------------------------------------------- weighted choice

TEST_F(UtilsTest, WeightedChoiceByIntervals) {
    using Weights = std::vector<std::pair<std::string, float>>;
    // The weights become adjoining intervals, A from 0 to 1 and B from 1 to 4, and the draw is
    // scaled by the total of 4.
    Weights ab{{"A", 1}, {"B", 3}};
    struct Case {
        Weights w;
        float u;
        std::optional<std::string> expected;
    };
    // A draw of 0.2 lands at 0.8 and gives A; 0.25 lands exactly on 1, which belongs to B, as an
    // interval includes its start but not its end. A draw of 1 reaches the total and falls to the
    // last entry, even one of weight 0. If all weights are 0 the last entry wins too, and an empty
    // list gives no result.
    const Case cases[] = {
        {ab, 0.0f, "A"},
        {ab, 0.2f, "A"},
        {ab, 0.25f, "B"},
        {ab, 1.0f, "B"},
        {{{"A", 2}}, 0.0f, "A"},
        {{{"A", 2}}, 1.0f, "A"},
        {{{"A", 0}, {"B", 0}}, 0.5f, "B"},
        {{{"A", 1}, {"B", 0}}, 1.0f, "B"},
        {{{"A", 1}, {"B", 0}}, 0.99f, "A"},
        {{}, 0.5f, std::nullopt},
    };
    for (const auto& c : cases) {
        draws(c.u);
        EXPECT_EQ(Utility::RandomObjectByWeight(&c.w), c.expected) << c.u;
    }
    draws(0.1f);
    Utility::RandomObjectByWeight(&ab);
    // The intervals of the last choice are kept per object type and returned by reference, so this
    // variable also shows what later calls do to them.
    auto& intervals = Utility::RandomIntervalMap<std::string>();
    ASSERT_EQ(intervals.size(), 2u);
    EXPECT_EQ(intervals[1].first, "B");
    EXPECT_EQ(intervals[1].second, glm::vec2(1, 4));
    // The null check comes before the stored intervals are rebuilt, so a refused call leaves the
    // previous ones in place.
    EXPECT_THROW(Utility::RandomObjectByWeight(static_cast<const Weights*>(nullptr)), std::invalid_argument);
    EXPECT_EQ(intervals.size(), 2u) << "a null map leaves the last intervals";

    engine::Random::setGenerator(nullptr);
    int a = 0;
    // A true comparison adds 1. A has a quarter of the weight, so about 1000 of 4000 draws are
    // expected. The standard deviation is near 27, which puts the limits of 800 and 1200 about
    // seven deviations away and makes a chance failure very unlikely.
    for (int i = 0; i < 4000; ++i) a += Utility::RandomObjectByWeight(&ab) == std::optional<std::string>("A");
    EXPECT_GT(a, 800);
    EXPECT_LT(a, 1200);
}
