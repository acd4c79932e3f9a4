/*
 * Checks velora::text::CodePage: choosing an 8-bit code page from a locale name with CP1254 as the
 * fallback, and converting between bytes and QString in both directions.
 */
#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/text/CodePage.h"
#include "support/Printers.h"

using velora::text::CodePage;

TEST(CodePage, LocaleNamesChooseTheCodePage) {
    struct Case {
        const char* locale;
        const char* codePage;
    } cases[] = {
        {"", "CP1254"},
        {"C", "CP1254"},
        {"C.UTF-8", "CP1254"},
        {"tr_TR.UTF-8", "CP1254"},
        {"en_US.utf8", "CP1254"},
        {"POSIX.ANSI_X3.4-1968", "CP1254"},
        {"ja_JP.EUC-JP", "CP1254"},  // multi-byte: not an 8-bit code page
        {"tr_TR.ISO-8859-9", "ISO-8859-9"},
        {"de_DE.ISO-8859-15@euro", "ISO-8859-15"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePage::forLocale(c.locale).name(), c.codePage) << c.locale;
}

TEST(CodePage, TurkishLettersOfWindows1254) {
    const CodePage cp = CodePage::named("CP1254");
    const QString text = QString::fromUtf8("ĞÜŞİÖÇğüşıöç€");
    const QByteArray bytes("\xD0\xDC\xDE\xDD\xD6\xC7\xF0\xFC\xFE\xFD\xF6\xE7\x80");
    EXPECT_EQ(cp.decode(bytes), text);
    EXPECT_EQ(cp.encode(text), bytes);
}

TEST(CodePage, EveryByteRoundTripsAndMissingCharactersBecomeQuestionMarks) {
    const CodePage cp = CodePage::named("CP1254");
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    // Each of the 256 byte values survives decode followed by encode.
    EXPECT_EQ(cp.encode(cp.decode(all)), all);
    // A character with no byte becomes a single '?', even the emoji, which takes two UTF-16 units.
    EXPECT_EQ(cp.encode(QString::fromUtf8("a中b😀c")), QByteArray("a?b?c"));
}

TEST(CodePage, UnknownOrMultiByteNamesAreRefused) {
    EXPECT_THROW(CodePage::named("NO-SUCH-PAGE"), velora::Exception);
    EXPECT_THROW(CodePage::named("UTF-8"), velora::Exception);
}
