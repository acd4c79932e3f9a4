/*
 * Checks formatFloat, floatToStr and parseFloat from velora::text against a point locale and a
 * comma locale, with values traced digit by digit: display pictures with grouping, rounding and
 * sections, the general float format, and parsing with the locale's decimal separator. The last
 * test shows that the default QLocale is used when none is passed.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/text/NumberFormat.h"
#include "support/Printers.h"

using namespace velora::text;

namespace {
const QLocale kPoint(QLocale::C);                         // 1,234.5
const QLocale kComma(QLocale::Turkish, QLocale::Turkey);  // 1.234,5
}  // namespace

// In "#,#0.##0" the final 0 forces all three decimals, so 1.5 shows 1.500; halves round away from
// zero, and 999.995 carries into a new thousands group.
TEST(FormatFloat, DisplayPatternsOfTheWeighingScreen) {
    struct Case {
        const char* format;
        double value;
        const char* point;
        const char* comma;
    } cases[] = {
        {"#,#0.##0", 1234.5678, "1,234.568", "1.234,568"},
        {"#,#0.##0", 1.5, "1.500", "1,500"},
        {"#,#0.##0", 0, "0.000", "0,000"},
        {"#,#0.##0", 0.25, "0.250", "0,250"},
        {"#,#0.##0", -0.0004, "0.000", "0,000"},  // no minus on a zero display
        {"#,#0.##0", 1234567.8915, "1,234,567.892", "1.234.567,892"},
        {"#,#0.#0", 12.5, "12.50", "12,50"},
        {"#,#0.#0", 25, "25.00", "25,00"},
        {"#,#0.#0", -2.5, "-2.50", "-2,50"},
        {"#,#0.#0", 2.675, "2.68", "2,68"},  // the decimal the user sees, not its binary neighbour
        {"#,#0.#0", 999.995, "1,000.00", "1.000,00"},
        {"#,#0.#0", 11.8, "11.80", "11,80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatFloat(QString(c.format), c.value, kPoint), c.point)
            << c.format << " " << c.value;
        EXPECT_EQ(formatFloat(QString(c.format), c.value, kComma), c.comma)
            << c.format << " " << c.value;
    }
}

// Decimals marked '#' are optional (0.5 gives .5), literal and quoted text is kept with the minus
// in front, a second section shows negatives without a minus, a third catches values that round to
// zero (0.001 at two decimals), E+ writes the exponent's sign and E- writes the minus of a
// negative one, and an empty picture falls back to the general format.
TEST(FormatFloat, OtherPictures) {
    struct Case {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"0.00", 3.14159, "3.14"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"#.##", 0.5, ".5"},
        {"#.##", 2, "2"},
        {"00000", 42, "00042"},
        {"#,##0.000", 1234.5, "1,234.500"},
        {"0.000 kg", 1.25, "1.250 kg"},
        {"\"TL \"0.00", -3, "-TL 3.00"},
        {"0.00;(0.00)", -3, "(3.00)"},
        {"0.00;(0.00);sıfır", 0.001, "sıfır"},
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"0.0E-0", 0.00012, "1.2E-4"},
        {"", 1.5, "1.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.format), c.value, kPoint),
                  QString::fromUtf8(c.expected))
            << c.format << " " << c.value;
    EXPECT_EQ(formatFloat(u"0.00", std::numeric_limits<double>::infinity(), kPoint), "INF");
}

// Fifteen significant digits: 0.1 + 0.2 prints 0.3, a 15-digit integer stays whole and a 16-digit
// one switches to an exponent, written without a plus sign.
TEST(FloatToStr, GeneralFormat) {
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {1.5, "1.5"},
        {-2, "-2"},
        {0.1 + 0.2, "0.3"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {0.00001, "0.00001"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
    };
    for (const Case& c : cases) EXPECT_EQ(floatToStr(c.value, kPoint), c.expected) << c.value;
    EXPECT_EQ(floatToStr(12.5, kComma), "12,5");
}

// Only the locale's decimal separator is accepted, with no grouping; spaces are trimmed, and an
// empty or partial number, trailing text or an overflow such as 1e999 gives nullopt.
TEST(ParseFloat, RegionalDecimalSeparator) {
    struct Case {
        const char* text;
        const QLocale& locale;
        std::optional<double> expected;
    } cases[] = {
        {"12,5", kComma, 12.5},
        {"12.5", kComma, std::nullopt},
        {"12.5", kPoint, 12.5},
        {"1,234.5", kPoint, std::nullopt},
        {" -0.5 ", kPoint, -0.5},
        {"+3", kPoint, 3.0},
        {"1e3", kPoint, 1000.0},
        {"2,5E-1", kComma, 0.25},
        {".5", kPoint, 0.5},
        {"5.", kPoint, 5.0},
        {"", kPoint, std::nullopt},
        {"-", kPoint, std::nullopt},
        {"1e", kPoint, std::nullopt},
        {"12kg", kPoint, std::nullopt},
        {"1e999", kPoint, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseFloat(QString(c.text), c.locale), c.expected) << c.text;
}

TEST(NumberFormat, DefaultLocaleIsReplaceable) {
    // A default-constructed QLocale copies the current default, which is restored at the end for
    // later tests.
    const QLocale saved;
    QLocale::setDefault(kComma);
    EXPECT_EQ(formatFloat(u"#,#0.##0", 1234.5678), "1.234,568");
    EXPECT_EQ(parseFloat(u"12,5"), 12.5);
    QLocale::setDefault(saved);
}
