// Value utilities of OrluHelper: colour texts, text lengths and pieces,
// abbreviations, flooring and random integers, timestamps and date-time
// texts under set time zones, and the same from a Lua script.
#include "support/engine/EngineFixture.h"

#include "script/OrluHelper.h"

#include "engine/core/Format.h"
#include "engine/core/Random.h"
#include "engine/lua/Lua.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using Client::Library::DateTime;
using Client::Library::OrluHelper;

namespace {

// Checks value conversions that mostly need no scene: numbers and texts go in, and the result is
// compared with a table or a worked-out value. Two things outside the calls influence results, the
// random generator and the process time zone. Tests that replace the generator rely on the
// destructor here to remove it, even after a failed assertion, and tests about time hold a Zone
// object for as long as the zone must last.
class OrluHelperValuesTest : public vesk::testing::EngineTest {
protected:
    ~OrluHelperValuesTest() override { engine::Random::setGenerator(nullptr); }
};

// Sets TZ for one scope.
class Zone {
public:
    // The environment belongs to the whole process, so two zones must not be in use on different
    // threads. Nested objects restore correctly because they are destroyed in reverse order.
    explicit Zone(const char* tz) {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        // Copied before setenv runs, since the pointer from getenv may become invalid when the
        // variable changes.
        if (old) m_old = old;
        setenv("TZ", tz, 1);
        // Makes the C library read TZ again; without it, local time functions may go on using the
        // previous zone.
        tzset();
    }
    ~Zone() {
        // A variable that was absent is removed again rather than set to an empty text, which
        // would count as a value of its own.
        if (m_had) setenv("TZ", m_old.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

// A POSIX zone rule, where the sign counts westwards, so -1 means one hour ahead of UTC. Summer
// time runs from the last Sunday in March at 02:00 to the last Sunday in October at 03:00.
// Spelling the rule out avoids depending on an installed zone database.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

void expectColor(const engine::Color& c, float r, float g, float b, float a, const std::string& what) {
    EXPECT_FLOAT_EQ(c.r, r) << what;
    EXPECT_FLOAT_EQ(c.g, g) << what;
    EXPECT_FLOAT_EQ(c.b, b) << what;
    EXPECT_FLOAT_EQ(c.a, a) << what;
}

// Counts the date parts as a UTC reading and does not consult TZ, so expected values stay the same
// whatever Zone is in force.
std::int64_t utcMs(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return DateTime::FromParts(y, mo, d, h, mi, s, ms).ReadingMs();
}

} // namespace

TEST_F(OrluHelperValuesTest, ColorToHexFromNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each number is rounded to an integer and written with at least two hex digits, without
    // clamping: 300 gives 12C. In the last row NaN becomes 0, and the two huge values stop at the
    // largest and smallest 32-bit integers, 7FFFFFFF and 80000000.
    struct Case {
        float r, g, b, a;
        const char* hex;
    } cases[] = {
        {255, 128, 0, 255, "#FF8000FF"},
        {127.5f, 76.5f, 0.5f, 1.5f, "#804C0002"}, // halves to the even neighbour
        {254.5f, 2.5f, 3.5f, -0.5f, "#FE020400"},
        {-1, 0, 0, 0, "#FFFFFFFF000000"},   // two's complement, eight digits
        {300, 4095, 15, 16, "#12CFFF0F10"}, // more than two digits above 255
        {nan, 1e20f, -1e20f, 0, "#007FFFFFFF8000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(OrluHelper::ColorToHex(c.r, c.g, c.b, c.a), c.hex) << c.hex;
    // Whole-number arguments follow the same rules: at least two digits each, and eight for -1.
    EXPECT_EQ(OrluHelper::ColorToHex(255, 128, 0, 255), "#FF8000FF");
    EXPECT_EQ(OrluHelper::ColorToHex(300, 0, 0, -1), "#12C0000FFFFFFFF");
}

TEST_F(OrluHelperValuesTest, ColorToHexOfAColourScalesAndRoundsHalvesToEven) {
    EXPECT_EQ(OrluHelper::ColorToHex(engine::Color(1, 0.5f, 0, 1)), "#FF8000FF") << "127.5 gives 128";
    // Guards the next line: 0.3f is not exactly 0.3, and the half-to-even case is reached because
    // the float product lands on 76.5 itself. Rounding halves up would give 77, written 4D.
    EXPECT_EQ(0.3f * 255.0f, 76.5f);
    EXPECT_EQ(OrluHelper::ColorToHex(engine::Color(0.3f, 0.3f, 0, 0)), "#4C4C0000") << "76.5 gives 76";
    EXPECT_EQ(OrluHelper::ColorToHex(engine::Color(0, 0, 0, 0)), "#00000000");
    // 2 scales to 510, which is 1FE, and -1 scales to -255, which is FFFFFF01 in two's complement.
    EXPECT_EQ(OrluHelper::ColorToHex(engine::Color(2, -1, 0, 1)), "#1FEFFFFFF0100FF") << "no clamping";
}

TEST_F(OrluHelperValuesTest, HexToColorForms) {
    // Expected channel values for the bytes 80 and 88. A short digit is doubled, so the 8 in #f008
    // means 88 and not 80.
    const float h80 = 128 / 255.0f, h88 = 0x88 / 255.0f;
    // With three or six digits alpha is 1. Names match in either case and need no hash sign, but
    // hex digits do. Text that cannot be read gives alpha 0 too, which sets it apart from opaque
    // black.
    struct Case {
        std::optional<std::string> text;
        float r, g, b, a;
    } cases[] = {
        {"#F00", 1, 0, 0, 1},
        {"#f008", 1, 0, 0, h88},
        {"#FF8000", 1, h80, 0, 1},
        {"#ff000080", 1, 0, 0, h80},
        {"#12aBcD", 0x12 / 255.0f, 0xAB / 255.0f, 0xCD / 255.0f, 1},
        {"red", 1, 0, 0, 1},
        {"Teal", 0, h80, h80, 1},
        // Not parsed: all zero.
        {"#12345", 0, 0, 0, 0},
        {"#1234567", 0, 0, 0, 0},
        {"FF0000", 0, 0, 0, 0},
        {"#GG0000", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"#", 0, 0, 0, 0},
        {"reddish", 0, 0, 0, 0},
        {std::nullopt, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
        expectColor(OrluHelper::HexToColor(c.text), c.r, c.g, c.b, c.a, c.text.value_or("<absent>"));
    // Runs each known name through both directions. The table holds a packed number whose eight
    // hex digits are red, green, blue and alpha, so dividing by 255 and scaling back must return
    // the exact byte.
    for (const auto& [name, rgba] : OrluHelper::HtmlColorNames())
        EXPECT_EQ(OrluHelper::ColorToHex(OrluHelper::HexToColor(name)), engine::format("#{0:X8}", rgba)) << name;
}

TEST_F(OrluHelperValuesTest, StringLengthCountsNonAsciiUnitsTwice) {
    // Counts UTF-16 units, not bytes: three ASCII letters count 1 each and the two others 2 each,
    // 3 + 4 = 7. A character outside the basic plane is a pair of units and so counts 4.
    EXPECT_EQ(OrluHelper::GetStringLen("abc\xE4\xB8\xAD\xE6\x96\x87"), 7); // abc + two CJK characters
    EXPECT_EQ(OrluHelper::GetStringLen(""), 0);
    EXPECT_EQ(OrluHelper::GetStringLen("\xC3\xA9"), 2);         // é
    EXPECT_EQ(OrluHelper::GetStringLen("\xF0\x9F\x98\x80"), 4); // outside the basic plane: two units
    EXPECT_EQ(OrluHelper::GetStringLen("\x7F"), 1);
}

TEST_F(OrluHelperValuesTest, ValueAbbreviations) {
    const std::int64_t top = std::numeric_limits<std::int64_t>::max();
    // The steps are at ten thousand, ten million and one thousand million, and the division cuts
    // off instead of rounding: 9999999 stays 9999k. Negative values have no text at all, and the
    // largest 64-bit number alone is shown as infinity, one less being an ordinary value.
    struct Case {
        std::int64_t value;
        std::optional<std::string> text;
    } cases[] = {
        {-1, std::nullopt},
        {std::numeric_limits<std::int64_t>::min(), std::nullopt},
        {0, "0"},
        {9999, "9999"},
        {10000, "10k"},
        {123456, "123k"},
        {9999999, "9999k"},
        {10000000, "10m"},
        {999999999, "999m"},
        {1000000000, "1b"},
        {top - 1, "9223372036b"},
        {top, "\xE2\x88\x9E"}, // ∞
    };
    for (const auto& c : cases) EXPECT_EQ(OrluHelper::GetValueAbbreviation(c.value), c.text) << c.value;
}

TEST_F(OrluHelperValuesTest, TextPieces) {
    using V = std::vector<std::string>;
    // Empty pieces are dropped, whether they come from a leading, trailing or repeated separator,
    // so a piece's index does not tell its column in the source text.
    EXPECT_EQ(OrluHelper::SplitString("a,,b,", ","), (V{"a", "b"}));
    EXPECT_EQ(OrluHelper::SplitString("--a--b----c", "--"), (V{"a", "b", "c"}));
    // The separator has to match as a whole; a single dash does not split. An empty separator,
    // further down, returns the text in one piece.
    EXPECT_EQ(OrluHelper::SplitString("a-b", "--"), (V{"a-b"}));
    EXPECT_EQ(OrluHelper::SplitString("", ","), V{});
    EXPECT_EQ(OrluHelper::SplitString(",,", ","), V{});
    EXPECT_EQ(OrluHelper::SplitString("a b", ""), (V{"a b"}));

    // The input holds a backslash and the letter n as two characters, which become one line break.
    EXPECT_EQ(OrluHelper::ReplaceString("one\\ntwo\\n"), "one\ntwo\n");
    // Of two backslashes before the n, the second is used up with it and the first remains. A
    // backslash before t or at the end is left alone.
    EXPECT_EQ(OrluHelper::ReplaceString("\\\\n \\t \\"), "\\\n \\t \\");
    // Each space becomes a no-break space, two bytes in UTF-8. The literal is split because b and
    // c are hex digits and would otherwise be read as part of the escape before them.
    EXPECT_EQ(OrluHelper::SpaceChange("a b  c"), "a\xC2\xA0"
                                                 "b\xC2\xA0\xC2\xA0"
                                                 "c");
    EXPECT_EQ(OrluHelper::SpaceChange("abc\t"), "abc\t");

    const std::string s = "ab\xE4\xB8\xAD\xE6\x96\x87"
                          "d"; // ab中文d
    // Start and length count characters here, not bytes: the text has 9 bytes but 5 units. Start 5
    // with length 0 is the end and still allowed, while 4 + 2 = 6 goes past it and throws.
    EXPECT_EQ(OrluHelper::SubString(s, 2, 2), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(OrluHelper::SubString(s, 5, 0), "");
    EXPECT_EQ(OrluHelper::SubString(s, 4, 1), "d");
    EXPECT_THROW(OrluHelper::SubString(s, 4, 2), std::out_of_range);
    EXPECT_THROW(OrluHelper::SubString(s, 6, 0), std::out_of_range);
    EXPECT_THROW(OrluHelper::SubString(s, -1, 1), std::out_of_range);
    EXPECT_THROW(OrluHelper::SubString(s, 0, -1), std::out_of_range);
}

TEST_F(OrluHelperValuesTest, FloorAndRandomIntegers) {
    const int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
    EXPECT_EQ(OrluHelper::FloorToInt(2.9f), 2);
    EXPECT_EQ(OrluHelper::FloorToInt(-0.5f), -1);
    EXPECT_EQ(OrluHelper::FloorToInt(-3.0f), -3);
    // Casting NaN or an out-of-range float to int is undefined in C++, so these cases need answers
    // of their own: 0 for NaN and the nearest int limit for the rest.
    EXPECT_EQ(OrluHelper::FloorToInt(std::nanf("")), 0);
    EXPECT_EQ(OrluHelper::FloorToInt(1e20f), top);
    EXPECT_EQ(OrluHelper::FloorToInt(-1e20f), bottom);

    // The generator may return 1.0 itself. For 1 to 6, taking the floor of 1.0 * 6 and adding 1
    // would give 7, so the result has to be held to the upper bound.
    for (float v : {0.0f, 0.4f, 0.999f, 1.0f}) {
        engine::Random::setGenerator([v] { return v; });
        EXPECT_EQ(OrluHelper::GetRandomInt(3, 3), 3);
        // With the bounds reversed the first argument is returned, whatever the generator says.
        EXPECT_EQ(OrluHelper::GetRandomInt(5, 2), 5);
        int d = OrluHelper::GetRandomInt(1, 6);
        EXPECT_TRUE(d >= 1 && d <= 6) << d;
        // The full range has 2 to the power of 32 values, more than an int can count, so the width
        // must be computed in a wider type. The last pair checks a narrow range right at the upper
        // limit.
        for (auto [lo, hi] :
             {std::pair{bottom, top}, std::pair{1, top}, std::pair{bottom, 0}, std::pair{top - 1, top}}) {
            int x = OrluHelper::GetRandomInt(lo, hi);
            EXPECT_TRUE(x >= lo && x <= hi) << lo << ".." << hi << " gave " << x;
        }
    }
    engine::Random::setGenerator([] { return 0.0f; });
    EXPECT_EQ(OrluHelper::GetRandomInt(1, 6), 1);
    EXPECT_EQ(OrluHelper::GetRandomInt(bottom, top), bottom);
    engine::Random::setGenerator([] { return 1.0f; });
    EXPECT_EQ(OrluHelper::GetRandomInt(1, 6), 6);
    // The largest int has no exact float form, the nearest float being one higher, so this fails
    // if the result is computed in single precision.
    EXPECT_EQ(OrluHelper::GetRandomInt(bottom, top), top);
    EXPECT_EQ(OrluHelper::GetRandomInt(top - 1, top), top);
}

// A DateTime here carries no offset, so GetTimestamp has to work out which offset the zone had at
// that date. That is harmless in the fixed zones and matters in the last block, where the offset
// is one hour in winter and two in summer.
TEST_F(OrluHelperValuesTest, TimestampsRoundTripInTheZoneOfTheDate) {
    {
        Zone tz("UTC0");
        EXPECT_EQ(OrluHelper::GetTimestamp(OrluHelper::ConvertTimestamp(0)), 0.0);
        EXPECT_EQ(OrluHelper::GetTimestamp(DateTime::FromParts(2023, 11, 14, 22, 13, 20, 123)), 1700000000123.0);
    }
    {
        Zone tz("CST-8");
        EXPECT_EQ(OrluHelper::ConvertTimestamp(0).ToString(), "1970-01-01 08:00:00.000");
        EXPECT_EQ(OrluHelper::GetTimestamp(OrluHelper::ConvertTimestamp(0)), 0.0);
        // Local midnight comes 8 hours before midnight UTC, so the timestamp is negative. The next
        // line checks that a single millisecond before the epoch survives the round trip as well.
        EXPECT_EQ(OrluHelper::GetTimestamp(DateTime::FromParts(1970, 1, 1)), -8 * 3600000.0);
        EXPECT_EQ(OrluHelper::GetTimestamp(OrluHelper::ConvertTimestamp(-1)), -1.0);
    }
    {
        // Summer time is in force at the date, not at the epoch: the date's rules count.
        Zone tz(kCentralEurope);
        const std::int64_t summer = utcMs(2024, 7, 1, 12, 0);
        EXPECT_EQ(OrluHelper::ConvertTimestamp(static_cast<double>(summer)).ToString(), "2024-07-01 14:00:00.000");
        EXPECT_EQ(OrluHelper::GetTimestamp(DateTime::FromParts(2024, 7, 1, 14, 0)), static_cast<double>(summer));
        const std::int64_t winter = utcMs(2024, 1, 15, 8, 30);
        EXPECT_EQ(OrluHelper::GetTimestamp(OrluHelper::ConvertTimestamp(static_cast<double>(winter))),
                  static_cast<double>(winter));
        // 02:30 on 27 October happens twice: the first time counts.
        EXPECT_EQ(OrluHelper::GetTimestamp(DateTime::FromParts(2024, 10, 27, 2, 30)),
                  static_cast<double>(utcMs(2024, 10, 27, 0, 30)));
        // 02:30 on 31 March never happens: read with the winter offset.
        EXPECT_EQ(OrluHelper::GetTimestamp(DateTime::FromParts(2024, 3, 31, 2, 30)),
                  static_cast<double>(utcMs(2024, 3, 31, 1, 30)));
    }
}

TEST_F(OrluHelperValuesTest, FormatTimeCustomAndStandardFormats) {
    Zone tz("CST-8");
    // The zone moves the reading to the next day, so formats that convert to UTC stand out in the
    // table: R, u and U show the 14th at 22:13, the others the 15th at 06:13.
    const std::int64_t ts = 1700000000123; // 2023-11-14 22:13:20.123 UTC, a Wednesday morning in the zone
    // A single letter selects a ready-made format and a longer text is read as a pattern: "d" is
    // the whole date, while "%d" forces the pattern meaning and gives 15. An empty format acts
    // like "G". In fractions f keeps trailing zeros, so 123 ms is 1230 with four letters, and F
    // drops them.
    struct Case {
        const char* format;
        const char* text;
    } cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2023-11-15 06:13:20"},
        {"yyyy/MM/dd", "2023/11/15"},
        {"MM\xE6\x9C\x88"
         "dd\xE6\x97\xA5 HH:mm",
         "11\xE6\x9C\x88"
         "15\xE6\x97\xA5 06:13"}, // MM月dd日
        {"d/M/yy h:m:s tt", "15/11/23 6:13:20 AM"},
        {"y. t", "23. A"},
        {"yyy yyyyy", "2023 02023"},
        {"ddd, dddd MMM MMMM", "Wed, Wednesday Nov November"},
        {"HH:mm:ss.fff", "06:13:20.123"},
        {"ss.ffff ss.f ss.FFFF", "20.1230 20.1 20.123"},
        {"hhh HHH mmm sss", "06 06 13 20"},
        {"z zz zzz K", "+8 +08 +08:00 +08:00"},
        {"'Day' d \\d \"H\"H", "Day 15 d H6"},
        {"%d", "15"},
        {"%H", "6"},
        {"gg", "A.D."},
        {"d", "11/15/2023"},
        {"D", "Wednesday, 15 November 2023"},
        {"f", "Wednesday, 15 November 2023 06:13"},
        {"F", "Wednesday, 15 November 2023 06:13:20"},
        {"g", "11/15/2023 06:13"},
        {"G", "11/15/2023 06:13:20"},
        {"", "11/15/2023 06:13:20"},
        {"M", "November 15"},
        {"o", "2023-11-15T06:13:20.1230000+08:00"},
        {"R", "Tue, 14 Nov 2023 22:13:20 GMT"},
        {"s", "2023-11-15T06:13:20"},
        {"t", "06:13"},
        {"T", "06:13:20"},
        {"u", "2023-11-14 22:13:20Z"},
        {"U", "Tuesday, 14 November 2023 22:13:20"},
        {"Y", "2023 November"},
    };
    for (const auto& c : cases) EXPECT_EQ(OrluHelper::FormatTime(ts, c.format), c.text) << c.format;

    // An empty F part takes the point before it along; midnight is 12 on the 12-hour clock.
    EXPECT_EQ(OrluHelper::FormatTime(1699977600000, "HH:mm:ss.FFF h tt"), "00:00:00 12 AM");
    // Twelve hours after the midnight above. Noon and midnight both print 12, and tt alone tells
    // them apart.
    EXPECT_EQ(OrluHelper::FormatTime(1700020800000, "h tt"), "12 PM");

    // These must throw rather than print something close: a single letter that names no ready-made
    // format, a percent sign with no usable letter, quotes left open, a trailing backslash, and
    // eight f letters where seven is the limit. "h" fails as it stands alone, though "h tt" works
    // above.
    for (const char* bad : {"q", "h", "%", "%%", "'open", "ab\\", "ffffffff", "\"x"})
        EXPECT_THROW(OrluHelper::FormatTime(ts, bad), engine::FormatError) << bad;
}

TEST_F(OrluHelperValuesTest, FormatTimeOffsetsWestAndHalfHours) {
    {
        // Positive numbers lie west in this notation, so the zone is five hours behind UTC and the
        // epoch falls on the evening before. One z omits the leading zero, two keep it.
        Zone tz("EST5");
        EXPECT_EQ(OrluHelper::FormatTime(0, "yyyy-MM-dd HH:mm z zz zzz"), "1969-12-31 19:00 -5 -05 -05:00");
    }
    {
        // The minutes of the offset must be carried into both the clock time and the zzz text.
        Zone tz("IST-5:30");
        EXPECT_EQ(OrluHelper::FormatTime(0, "HH:mm zzz"), "05:30 +05:30");
    }
    {
        Zone tz(kCentralEurope);
        // The offset printed is the one in force at the formatted date, not today's: the same zone
        // gives +02:00 in July and +01:00 in January.
        EXPECT_EQ(OrluHelper::FormatTime(utcMs(2024, 7, 1, 12, 0), "HH:mm zzz"), "14:00 +02:00");
        EXPECT_EQ(OrluHelper::FormatTime(utcMs(2024, 1, 1, 12, 0), "HH:mm zzz"), "13:00 +01:00");
    }
}

TEST_F(OrluHelperValuesTest, OfferedToLua) {
    Zone tz("CST-8");
    engine::lua::State lua;
    // Must run before the script, which looks up Client.Library by name.
    lua.applyBindings();
    // The script returns one long list, and the checks below read it by position, so adding a
    // value in the middle shifts every index after it.
    auto r = lua.run(R"(
        local H = Client.Library.OrluHelper
        local c = H.HexToColor("#FF000080")
        local parts = H.SplitString("a,,b,", ",")
        return H.ColorToHex(255, 128, 0, 255), H.ColorToHex(127.5, 76.5, 0, 255),
               c.r, c.a, H.HexToColor(nil).a, H.GetStringLen("abc中文"), #parts, parts[2],
               H.ReplaceString("x\\ny"), H.SubString("ab中文d", 2, 2), H.FloorToInt(-0.5), H.GetRandomInt(3, 3),
               H.FormatTime(1700000000123, "yyyy-MM-dd HH:mm:ss.fff"), H.GetTimestamp(H.ConvertTimestamp(42)),
               H.GetValueAbbreviation
    )");
    EXPECT_EQ(r.at(0).as<std::string>(), "#FF8000FF");
    // Fractions reach the rounding intact from Lua: 127.5 gives 80 and 76.5 gives 4C, as in the
    // C++ table.
    EXPECT_EQ(r.at(1).as<std::string>(), "#804C00FF");
    EXPECT_FLOAT_EQ(r.at(2).as<float>(), 1.0f);
    EXPECT_FLOAT_EQ(r.at(3).as<float>(), 128 / 255.0f);
    // nil arrives as an absent text and yields the zero colour, alpha included.
    EXPECT_FLOAT_EQ(r.at(4).as<float>(), 0.0f);
    EXPECT_EQ(r.at(5).as<int>(), 7);
    EXPECT_EQ(r.at(6).as<int>(), 2);
    // Lua counts from 1, so parts[2] is the second piece; the empty one between the commas was
    // dropped.
    EXPECT_EQ(r.at(7).as<std::string>(), "b");
    EXPECT_EQ(r.at(8).as<std::string>(), "x\ny");
    EXPECT_EQ(r.at(9).as<std::string>(), "中文");
    EXPECT_EQ(r.at(10).as<int>(), -1);
    EXPECT_EQ(r.at(11).as<int>(), 3);
    EXPECT_EQ(r.at(12).as<std::string>(), "2023-11-15 06:13:20.123");
    EXPECT_EQ(r.at(13).as<double>(), 42.0);
    EXPECT_TRUE(r.at(14).isNil()) << "the abbreviation stays with framework code";
    // Start 2 plus length 5 exceeds the three characters. The C++ exception has to arrive as a Lua
    // error that pcall catches, giving false as its first result, instead of unwinding through the
    // interpreter.
    auto err = lua.run(R"(return pcall(function() return Client.Library.OrluHelper.SubString("abc", 2, 5) end))");
    EXPECT_FALSE(err.at(0).as<bool>());
    // The same for a FormatError, here with the bound function handed to pcall directly.
    auto fmtErr = lua.run(R"(return pcall(Client.Library.OrluHelper.FormatTime, 0, "'open"))");
    EXPECT_FALSE(fmtErr.at(0).as<bool>());
}
