/*
 * Checks text formatting with numbered items, string positions counted in UTF-16 units over UTF-8
 * text, and a registry that creates objects from type names. The groups share no state, except
 * that the registry tests need the registrations made at namespace scope further down. Bad formats
 * and bad positions throw, while an unknown or unsuitable type name gives null.
 */
#include "engine/core/Format.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Utf16.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

using namespace engine;

TEST(Format, CompositeItemsInTheInvariantCulture) {
    struct Case {
        std::string expected, got;
    };
    // The format calls run while this table is built, so one that throws ends the test before any
    // comparison. Items pick arguments by index and may leave some unused. A width of 5 pads on
    // the left and -4 on the right, and -0.001 at two digits loses its sign.
    const Case cases[] = {
        {"a 5", format("a {0}", 5)},
        {"x=1.23 y=2", format("x={0:F2} y={1}", 1.234, 2)},
        {"0A ff", format("{0:X2} {1:x}", 10, 255)},
        {"1,234.50", format("{0:N2}", 1234.5)},
        {"50.00 %", format("{1:P}", 0, 0.5)},
        {"2.7", format("{2:f1}", 0, 0, 2.66f)},
        {"{literal} 3", format("{{literal}} {0}", 3)},
        {"   ab|cd  ", format("{0,5}|{1,-4}", "ab", "cd")},
        {"True False", format("{0} {1}", true, false)},
        {"0.1", format("{0}", 0.1f)},
        {"0.3", format("{0}", 0.1 + 0.2)},
        {"1E+15", format("{0}", 1e15)},
        {"-5", format("{0}", -5)},
        {"FFFFFFFFFFFFFFFF", format("{0:X}", int64_t(-1))},
        {"-9223372036854775808", format("{0}", INT64_MIN)},
        {"18446744073709551615", format("{0}", UINT64_MAX)},
        {"007", format("{0:D3}", 7)},
        {"2.68", format("{0:F2}", 2.675)}, // rounds half away from zero after 15 digits
        {"-1.50", format("{0:F2}", -1.5)},
        {"0.00", format("{0:F2}", -0.001)},
        {"1.234560E+003", format("{0:E}", 1234.56)},
        {"3.14", format("{0:0.00}", 3.14159)},
        {"1,234,567", format("{0:#,##0}", 1234567)},
        {"05", format("{0:00}", 5)},
        {"1.5", format("{0:0.##}", 1.5)},
        {"NaN Infinity", format("{0} {1}", 0.0 / 0.0, 1.0 / 0.0)},
        {"", format("{0}", nullptr)},
        {"1000000", format("{0:F0}", 999999.5)},
    };
    for (auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Format, BadFormatsThrowFormatError) {
    // In turn: an index without an argument, an item left open, a lone closing brace, an index
    // that is no number, and hexadecimal for a fraction.
    EXPECT_THROW(format("{1}", 1), FormatError);
    EXPECT_THROW(format("{0", 1), FormatError);
    EXPECT_THROW(format("}", 1), FormatError);
    EXPECT_THROW(format("{x}", 1), FormatError);
    EXPECT_THROW(format("{0:X}", 1.5), FormatError);
}

TEST(Utf16, CountsAndCutsInUtf16Units) {
    const std::string s = "a中😀b"; // 1 + 1 + 2 (surrogate pair) + 1 units
    EXPECT_EQ(utf16Length(s), 5u);
    EXPECT_EQ(utf16Substring(s, 1, 1), "中");
    EXPECT_EQ(utf16Substring(s, 2, 2), "😀");
    EXPECT_EQ(utf16Substring(s, 4), "b");
    // A start equal to the length is allowed and gives an empty string; one more throws.
    EXPECT_EQ(utf16Substring(s, 5), "");
    EXPECT_THROW(utf16Substring(s, 6), std::out_of_range);
    // Start 4 plus length 2 reaches past the 5 units and throws instead of being cut short.
    EXPECT_THROW(utf16Substring(s, 4, 2), std::out_of_range);
    // The position is in units, not bytes: b is at byte 8 of the UTF-8 string but at unit 4.
    EXPECT_EQ(utf16IndexOf(s, "b"), 4);
    EXPECT_EQ(utf16IndexOf(s, "z"), -1);
    EXPECT_EQ(utf16IndexOf(s, ""), 0);
    EXPECT_EQ(utf16LastIndexOf("abab", "ab"), 2);
    EXPECT_EQ(toUtf8(toUtf16(s)), s);
    // Invalid bytes read as U+FFFD and never crash.
    EXPECT_EQ(utf16Length("\xff\xfe"), 2u);
    // A three-byte character cut off after two bytes gives one replacement character, and so does
    // the unpaired surrogate below.
    EXPECT_EQ(toUtf8(toUtf16("\xe4\xb8")), "\xEF\xBF\xBD");
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

namespace regtest {
struct IThing {
    virtual ~IThing() = default;
};
struct Base0 {
    virtual ~Base0() = default;
};
// IThing is the second base, so its part of the object may lie at another address than the object
// itself, and a pointer to it has to be converted properly.
struct Thing : Base0, IThing {
    int v = 42;
};
struct NoDefault {
    explicit NoDefault(int) {}
};
} // namespace regtest
// Thing is registered with IThing but not with Base0, and createAs goes by this list, not by the
// real inheritance.
VESK_REGISTER_INTERFACE(regtest::IThing, "Test.Reg.IThing")
VESK_REGISTER_CLASS(regtest::Thing, "Test.Reg.Thing", regtest::IThing)
VESK_REGISTER_CLASS(regtest::NoDefault, "Test.Reg.NoDefault")

TEST(TypeRegistry, ResolvesNamesAndCreatesAsDeclaredBases) {
    auto& reg = TypeRegistry::instance();
    ASSERT_NE(reg.find("Test.Reg.IThing"), nullptr);
    EXPECT_TRUE(reg.find("Test.Reg.IThing")->isInterface);
    EXPECT_FALSE(reg.find("Test.Reg.Thing")->isInterface);
    EXPECT_EQ(reg.find(std::type_index(typeid(regtest::Thing)))->fullName, "Test.Reg.Thing");
    auto asIface = reg.createAs<regtest::IThing>("Test.Reg.Thing");
    ASSERT_NE(asIface, nullptr);
    // Casting back to Thing shows that a whole object with its initial value was built.
    EXPECT_EQ(dynamic_cast<regtest::Thing*>(asIface.get())->v, 42);
    EXPECT_EQ(reg.createAs<regtest::Base0>("Test.Reg.Thing"), nullptr) << "base not declared";
    EXPECT_EQ(reg.createAs<regtest::IThing>("Test.Reg.Missing"), nullptr);
    EXPECT_EQ(reg.createAs<regtest::NoDefault>("Test.Reg.NoDefault"), nullptr) << "no parameterless constructor";
    // The name is split at the last dot, and without a dot the namespace is empty.
    EXPECT_EQ(TypeRegistry::shortName("Client.Library.Fsm.IFsmManager"), "IFsmManager");
    EXPECT_EQ(TypeRegistry::namespaceOf("Client.Library.Fsm.IFsmManager"), "Client.Library.Fsm");
    EXPECT_EQ(TypeRegistry::namespaceOf("Plain"), "");
}
