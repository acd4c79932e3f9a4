/*
 * Checks IniFile, which reads and writes one settings file by section and key: lookups in any
 * letter case, quote and space trimming, integer and boolean parsing, 2047-character values, and
 * writes that change one line in place and keep all others. The fixture points an IniFile at
 * Velora.Dat in a temporary folder; given() writes raw bytes there and onDisk() reads them back,
 * so each test sees the file exactly as stored, 8-bit or UTF-16.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/Exception.h"
#include "platform/ini/IniFile.h"
#include "support/Printers.h"
#include "support/TestFolder.h"

using velora::ini::IniFile;

namespace {

struct IniFileTest : testing::Test {
    TestFolder folder;
    IniFile ini{folder.file("Velora.Dat")};
    void given(const QByteArray& bytes) { folder.write("Velora.Dat", bytes); }
    QByteArray onDisk() const { return folder.read("Velora.Dat"); }
};

}  // namespace

TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsNotCreated) {
    EXPECT_EQ(ini.readString("TERAZI", "PORT", "COM4"), "COM4");
    EXPECT_EQ(ini.readInteger("SERVER", "PORT", 4287), 4287);
    EXPECT_TRUE(ini.readBool("X", "Y", true));
    EXPECT_TRUE(ini.keys("TERAZI").isEmpty());
    // Reads alone never create the file.
    EXPECT_FALSE(QFile::exists(folder.file("Velora.Dat")));
}

TEST_F(IniFileTest, ValuesAsThePrivateProfileFunctionsReadThem) {
    given(
        "; comment=ignored\r\n"
        "[terazi]\r\n"
        "port=COM7\r\n"
        "  YAZICI  =  \"Etiket 1\"  \n"
        "SCRIPTFILENAME='/opt/scale.pas'\r\n"
        "EMPTY=\r\n"
        "QUOTES=\"\"\r\n"
        "MIXED=\"half'\r\n"
        "EQ=a=b\r\n"
        "PORT=second occurrence\r\n"
        "[ SERVER ]\r\n"
        "PORT=5000\r\n"
        "[TERAZI]\r\n"
        "LATE=a second section of the same name is not read\r\n");
    // Worked rules: sections and keys match in any letter case with spaces trimmed; one pair of
    // matching quotes is removed, a mismatched pair kept; the value runs from the first '='; the
    // first PORT wins; a repeated [TERAZI] is not read; comment lines hold no keys.
    struct Case {
        const char *section, *key, *expected;
    } cases[] = {
        {"TERAZI", "PORT", "COM7"},
        {"Terazi", "yazici", "Etiket 1"},
        {"TERAZI", "SCRIPTFILENAME", "/opt/scale.pas"},
        {"TERAZI", "EMPTY", ""},
        {"TERAZI", "QUOTES", ""},
        {"TERAZI", "MIXED", "\"half'"},
        {"TERAZI", "EQ", "a=b"},
        {"SERVER", "PORT", "5000"},
        {"TERAZI", "LATE", "<default>"},
        {"TERAZI", "; comment", "<default>"},
        {"NONE", "PORT", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), c.expected) << c.key;
}

TEST_F(IniFileTest, IntegersAndBooleans) {
    // Decimal with a sign and trailing spaces, or hex after 0x, 0X or $, is taken; 0xFFFFFFFF
    // wraps to -1; words, a decimal point, inner spaces, a bare prefix or a decimal value outside
    // int give the default 9600.
    struct Case {
        const char* value;
        int asInteger;
    } cases[] = {
        {"19200", 19200},
        {"fast", 9600},
        {"0x2580", 9600},
        {"0X2580", 9600},
        {"$2580", 9600},
        {"", 9600},
        {"-12", -12},
        {"+7", 7},
        {"12 ", 12},
        {"1 2", 9600},
        {"0x", 9600},
        {"0xFFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"2147483648", 9600},
        {"-2147483648", INT_MIN},
        {"1.5", 9600},
        {"99999999999999999999", 9600},
    };
    for (const Case& c : cases) {
        given(QByteArray("[TERAZI]\r\nBAUDRATE=") + c.value + "\r\n");
        EXPECT_EQ(ini.readInteger("TERAZI", "BAUDRATE", 9600), c.asInteger) << c.value;
        EXPECT_EQ(ini.readString("TERAZI", "BAUDRATE", "9600"), QString(c.value).trimmed());
    }
    given("[B]\r\nONE=1\r\nZERO=0\r\nTWO=2\r\nWORD=yes\r\n");
    // A boolean is true for a nonzero integer and false for 0; "yes" is no integer and so gives
    // the default.
    EXPECT_TRUE(ini.readBool("B", "ONE", false));
    EXPECT_FALSE(ini.readBool("B", "ZERO", true));
    EXPECT_TRUE(ini.readBool("B", "TWO", false));
    EXPECT_FALSE(ini.readBool("B", "WORD", false));
    EXPECT_TRUE(ini.readBool("B", "WORD", true));
}

TEST_F(IniFileTest, LongValuesAreCutAt2047Characters) {
    given("[S]\r\nK=" + QByteArray(3000, 'x') + "\r\n");
    EXPECT_EQ(ini.readString("S", "K", "").size(), 2047);
}

TEST_F(IniFileTest, KeysInFileOrder) {
    given("[TERAZI]\r\nPORT=COM1\r\n\r\n; note\r\nYAZICI=P\r\n[SERVER]\r\nPORT=1\r\n");
    // Keys keep their spelling and file order; blank and comment lines are skipped.
    EXPECT_EQ(ini.keys("terazi"), QStringList({"PORT", "YAZICI"}));
}

TEST_F(IniFileTest, WritesReplaceInPlaceAndKeepEveryOtherLine) {
    const QByteArray before =
        "; shop settings\r\n[terazi]\r\nport = "
        "COM1\nBAUDRATE=9600\r\n\r\n[DATABASE]\r\nUSER=SYSDBA";
    given(before);
    // The existing key keeps its own spelling and its bare LF line end, and loses the spaces
    // around '='.
    ini.writeString("TERAZI", "PORT", "COM3");
    EXPECT_EQ(
        onDisk(),
        "; shop settings\r\n[terazi]\r\nport=COM3\nBAUDRATE=9600\r\n\r\n[DATABASE]\r\nUSER=SYSDBA");
    // A new key goes after the section's last key, before the blank line; a last line without a
    // break gets CRLF first; an unknown section is added at the end.
    ini.writeString("TERAZI", "STOPBIT", "2");
    ini.writeString("DATABASE", "PASSWORD", "x");
    ini.writeString("SERVER", "PORT", "4287");
    EXPECT_EQ(onDisk(),
              "; shop settings\r\n[terazi]\r\nport=COM3\nBAUDRATE=9600\r\nSTOPBIT=2\r\n\r\n"
              "[DATABASE]\r\nUSER=SYSDBA\r\nPASSWORD=x\r\n[SERVER]\r\nPORT=4287\r\n");
    EXPECT_EQ(ini.readString("TERAZI", "STOPBIT", ""), "2");
}

TEST_F(IniFileTest, WritingCreatesTheFile) {
    ini.writeInteger("TERAZI", "BAUDRATE", 19200);
    ini.writeBool("TERAZI", "FLAG", true);
    // true is written as 1, and each line ends in CRLF.
    EXPECT_EQ(onDisk(), "[TERAZI]\r\nBAUDRATE=19200\r\nFLAG=1\r\n");
}

// A file without a byte order mark is read and written in an 8-bit code page; one starting with a
// UTF-16 little-endian mark stays UTF-16 with the mark, so characters the 8-bit page lacks are
// kept.
TEST_F(IniFileTest, EightBitAndUtf16Files) {
    given("[TERAZI]\r\nYAZICI=Yaz\xFD\x63\xFD\r\n");  // "Yazıcı" in Windows-1254
    EXPECT_EQ(ini.readString("TERAZI", "YAZICI", ""), QString::fromUtf8("Yazıcı"));
    ini.writeString("TERAZI", "PORT", QString::fromUtf8("Şube"));
    EXPECT_EQ(onDisk(), "[TERAZI]\r\nYAZICI=Yaz\xFD\x63\xFD\r\nPORT=\xDEube\r\n");

    const QString utf16Text = QString::fromUtf8("[TERAZI]\r\nYAZICI=Ağ\r\n");
    given(QByteArray("\xFF\xFE", 2) +
          QByteArray(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2));
    EXPECT_EQ(ini.readString("TERAZI", "YAZICI", ""), QString::fromUtf8("Ağ"));
    ini.writeString("TERAZI", "PORT", QString::fromUtf8("日本"));
    const QString after = QString::fromUtf8("[TERAZI]\r\nYAZICI=Ağ\r\nPORT=日本\r\n");
    EXPECT_EQ(onDisk(),
              QByteArray("\xFF\xFE", 2) +
                  QByteArray(reinterpret_cast<const char*>(after.utf16()), after.size() * 2));
}

TEST_F(IniFileTest, TheFileNameMatchesInAnyLetterCase) {
    folder.write("VELORA.DAT", "[SERVER]\r\nUSER=clerk\r\n");
    EXPECT_EQ(ini.readString("SERVER", "USER", "sa"), "clerk");
    ini.writeString("SERVER", "USER", "boss");
    // The existing file, in another letter case, is rewritten, and no Velora.Dat is added beside
    // it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"VELORA.DAT"}));
    EXPECT_EQ(folder.read("VELORA.DAT"), "[SERVER]\r\nUSER=boss\r\n");
}

TEST(IniFileWrite, RefusedWritesRaiseWithTheFullPath) {
    IniFile ini("/proc/velora/Velora.Dat");
    try {
        ini.writeString("TERAZI", "PORT", "COM1");
        FAIL() << "no error";
    } catch (const velora::Exception& e) {
        EXPECT_EQ(e.message(), "Unable to write to /proc/velora/Velora.Dat");
    }
}

TEST(IniFileWrite, ReadOnlyFolderKeepsTheKeysWrittenBefore) {
    TestFolder folder;
    IniFile ini(folder.file("Velora.Dat"));
    ini.writeString("TERAZI", "YAZICI", "P1");
    BoundByPermissions bound(folder.path());
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(folder.file("Velora.Dat"), QFile::ReadOwner);
    // The failed write leaves the key written earlier readable.
    EXPECT_THROW(ini.writeString("TERAZI", "PORT", "COM2"), velora::Exception);
    EXPECT_EQ(ini.readString("TERAZI", "YAZICI", ""), "P1");
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
