// The C#-style formatter against the examples of the base library's
// documentation for standard and custom numeric format strings, in the
// invariant culture (examples given only for other cultures are left out).
#include "engine/core/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

using engine::format;
using engine::FormatArg;
using engine::FormatError;

namespace {
struct Example {
    FormatArg value;
    const char* specifier;
    const char* expected;
};

const double kPi = 3.14159265358979311600; // Math.PI

void check(const Example* begin, const Example* end) {
    for (const Example* e = begin; e != end; ++e)
        EXPECT_EQ(e->value.toString(e->specifier), e->expected) << "format \"" << e->specifier << "\"";
}
} // namespace

TEST(FormatStandard, DocumentedExamples) {
    const Example examples[] = {
        // Currency (the invariant currency sign; negative amounts in parentheses)
        {123.456, "C", "¤123.46"},
        {-123.456, "C3", "(¤123.456)"},
        {12345.6789, "C", "¤12,345.68"},
        {12345.6789, "C3", "¤12,345.679"},
        // Decimal
        {1234, "D", "1234"},
        {-1234, "D6", "-001234"},
        {12345, "D", "12345"},
        {12345, "D8", "00012345"},
        {-12345, "D", "-12345"},
        {-12345, "D8", "-00012345"},
        // Exponential
        {1052.0329112756, "E", "1.052033E+003"},
        {-1052.0329112756, "e2", "-1.05e+003"},
        {12345.6789, "E", "1.234568E+004"},
        {12345.6789, "E10", "1.2345678900E+004"},
        {12345.6789, "e4", "1.2346e+004"},
        // Fixed-point
        {1234.567, "F", "1234.57"},
        {1234, "F1", "1234.0"},
        {-1234.56, "F4", "-1234.5600"},
        {17843, "F", "17843.00"},
        {-29541, "F3", "-29541.000"},
        {18934.1879, "F", "18934.19"},
        {18934.1879, "F0", "18934"},
        {-1898300.1987, "F1", "-1898300.2"},
        // General
        {-123.456, "G", "-123.456"},
        {123.4546, "G4", "123.5"},
        {-1.234567890e-25, "G", "-1.23456789E-25"},
        {12345.6789, "G", "12345.6789"},
        {12345.6789, "G7", "12345.68"},
        {.0000023, "G", "2.3E-06"},
        {.0023, "G", "0.0023"},
        {1234.0, "G2", "1.2E+03"},
        {kPi, "G5", "3.1416"},
        // Number
        {1234.567, "N", "1,234.57"},
        {1234, "N1", "1,234.0"},
        {-1234.56, "N3", "-1,234.560"},
        {-12445.6789, "N", "-12,445.68"},
        {123456789, "N1", "123,456,789.0"},
        // Percent
        {1, "P", "100.00 %"},
        {-0.39678, "P1", "-39.7 %"},
        {.2468013, "P", "24.68 %"},
        {.2468013, "P1", "24.7 %"},
        // Round-trip
        {123456789.12345678, "R", "123456789.12345678"},
        {-1234567890.12345678, "R", "-1234567890.1234567"},
        {kPi, "r", "3.1415926535897931"},
        {1.623e-21, "r", "1.623E-21"},
        // Hexadecimal (the one-byte examples are of a signed byte)
        {255, "X", "FF"},
        {std::int8_t(-1), "x", "ff"},
        {255, "x4", "00ff"},
        {std::int8_t(-1), "X4", "00FF"},
        {0x2045e, "x", "2045e"},
        {0x2045e, "X", "2045E"},
        {0x2045e, "X8", "0002045E"},
        {123456789, "X", "75BCD15"},
        {123456789, "X2", "75BCD15"},
        // Binary
        {42, "B", "101010"},
        {255, "b16", "0000000011111111"},
    };
    check(std::begin(examples), std::end(examples));
}

TEST(FormatStandard, NegativeIntegersInTheirOwnWidth) {
    const Example examples[] = {
        {-1, "X", "FFFFFFFF"},   {std::int16_t(-1), "X", "FFFF"},    {std::int64_t(-1), "X", "FFFFFFFFFFFFFFFF"},
        {-255, "x", "ffffff01"}, {std::int8_t(-2), "B", "11111110"}, {std::uint32_t(4294967295u), "X", "FFFFFFFF"},
    };
    check(std::begin(examples), std::end(examples));
}

TEST(FormatStandard, UnknownOrUnsupportedSpecifiersAreErrors) {
    for (const char* s : {"K", "A", "Z2", "Y99", "T", "V"}) EXPECT_THROW(FormatArg(5).toString(s), FormatError) << s;
    EXPECT_THROW(FormatArg(1.5).toString("D"), FormatError);
    EXPECT_THROW(FormatArg(1.5).toString("X"), FormatError);
    EXPECT_THROW(FormatArg(1.5).toString("B"), FormatError);
    EXPECT_THROW(FormatArg(5).toString("R"), FormatError);
    EXPECT_THROW(format("{0:Q}", 1), FormatError);
}

TEST(FormatCustom, DocumentedExamples) {
    const Example examples[] = {
        // "0" and "#" placeholders
        {1234.5678, "00000", "01235"},
        {0.45678, "0.00", "0.46"},
        {1234.5678, "#####", "1235"},
        {0.45678, "#.##", ".46"},
        {123.0, "00000", "00123"},
        {1.2, "0.00", "1.20"},
        {1.2, "00.00", "01.20"},
        {.56, "0.0", "0.6"},
        {1234567890.0, "0,0", "1,234,567,890"},
        {1234567890.123456, "0,0.0", "1,234,567,890.1"},
        {1234.567890, "0,0.00", "1,234.57"},
        {1.2, "#.##", "1.2"},
        {123.0, "#####", "123"},
        {123456.0, "[##-##-##]", "[12-34-56]"},
        {1234567890.0, "#", "1234567890"},
        {1234567890.0, "(###) ###-####", "(123) 456-7890"},
        {42, "My Number = #", "My Number = 42"},
        {34.5, "00", "35"},
        {34.5, "##", "35"},
        // Group separator and scaling
        {2147483647, "##,#", "2,147,483,647"},
        {2147483647, "#,#,,", "2,147"},
        {1000, "#,#", "1,000"},
        {100000000, "0,,", "100"},
        {1000000000, "#,0,,", "1,000"},
        {1234567890.0, "#,#", "1,234,567,890"},
        {1234567890.0, "#,##0,,", "1,235"},
        {1234567890.0, "#,,", "1235"},
        {1234567890.0, "#,,,", "1"},
        // Percent and per mille
        {0.3697, "%#0.00", "%36.97"},
        {0.3697, "##.0 %", "37.0 %"},
        {.086, "#0.##%", "8.6%"},
        {0.03697, "#0.00‰", "36.97‰"},
        {.00354, "#0.## ‰", "3.54 ‰"},
        // Exponents
        {987654, "#0.0e0", "98.8e4"},
        {1503.92311, "0.0##e+00", "1.504e+03"},
        {1.8901385E-16, "0.0e+00", "1.9e-16"},
        {86000.0, "0.###E+0", "8.6E+4"},
        {86000.0, "0.###E+000", "8.6E+004"},
        {86000.0, "0.###E-000", "8.6E004"},
        // Escapes and literals
        {987654, "\\###00\\#", "#987654#"},
        {123, "\\#\\#\\# ##0 dollars and \\0\\0 cents \\#\\#\\#", "### 123 dollars and 00 cents ###"},
        {123, "\\\\\\\\\\\\ ##0 dollars and \\0\\0 cents \\\\\\\\\\\\", "\\\\\\ 123 dollars and 00 cents \\\\\\"},
        {68, "# 'degrees'", "68 degrees"},
        {68, "#' degrees'", "68 degrees"},
        {68, "# °", "68 °"},
        {9.3, "##.0\\%", "9.3%"},
        {9.3, "\\'##\\'", "'9'"},
        {9.3, "\\\\##\\\\", "\\9\\"},
        {9.3, "##.0'%'", "9.3%"},
        {9.3, "'\\'##'\\'", "\\9\\"},
        {123.8, "#,##0.0K", "123.8K"},
        // Sections
        {12.345, "#0.0#;(#0.0#);-\\0-", "12.35"},
        {0.0, "#0.0#;(#0.0#);-\\0-", "-0-"},
        {-12.345, "#0.0#;(#0.0#);-\\0-", "(12.35)"},
        {12.345, "#0.0#;(#0.0#)", "12.35"},
        {0.0, "#0.0#;(#0.0#)", "0.0"},
        {-12.345, "#0.0#;(#0.0#)", "(12.35)"},
        {1234.0, "##;(##)", "1234"},
        {-1234.0, "##;(##)", "(1234)"},
        {0.0, "##;(##);**Zero**", "**Zero**"},
    };
    check(std::begin(examples), std::end(examples));
}

TEST(FormatCustom, SectionRules) {
    const Example examples[] = {
        {-5, "0;;zero", "-5"}, // an empty second section: the first, with its sign
        {0, "0;;zero", "zero"},
        {-0.001, "0.0;(0.0);zero", "zero"}, // rounds to zero: the zero section
        {-0.001, "0.0;(0.0)", "0.0"},       // two sections: the first, without a sign
        {-0.001, "0.00", "0.00"},
        {-4, "0.0", "-4.0"},
        {0, "#", ""},
        {5, "x;y;z", "x"},
        {5, "'a;b'0;c", "a;b5"}, // a quoted ";" does not split
        {-5, "'a;b'0;c", "c"},
    };
    check(std::begin(examples), std::end(examples));
}

TEST(FormatComposite, DocumentedAlignmentCountsCharacters) {
    EXPECT_EQ(format("The value is: '{0,5:#.###}'", .324), "The value is: ' .324'");
    EXPECT_EQ(format("   {0,-28:C2}{1,14:C2}", 16305.32, 18794.16), "   ¤16,305.32                      ¤18,794.16");
    EXPECT_EQ(format("[{0,4}]", "日本"), "[  日本]") << "two characters, six bytes";
    EXPECT_EQ(format("[{0,-3}]", "é"), "[é  ]");
    EXPECT_EQ(format("{0, 6 :F1}|", 2.25), "   2.3|") << "spaces around the alignment";
}
