/*
 * Tests the settings helpers: BaseDir and its ScopedBaseDir override, the shared ReaderWriter over
 * Velora.Dat and TIniReaderWriter reading the same file, write failures, AddZero padding and
 * RoundToNearest. Each settings test moves BaseDir to a TestFolder so no real settings file is
 * read or written.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include "platform/Exception.h"
#include "settings/vlTools.h"
#include "support/Printers.h"
#include "support/TestFolder.h"

TEST(BaseDir, IsTheProgramsFolderWithADelimiter) {
    EXPECT_EQ(BaseDir(), QCoreApplication::applicationDirPath() + "/");
    TestFolder folder;
    {
        // The override lasts only for this scope, and BaseDir keeps its trailing '/' in both
        // cases.
        ScopedBaseDir scoped(folder.path());
        EXPECT_EQ(BaseDir(), folder.path() + "/");
    }
    EXPECT_EQ(BaseDir(), QCoreApplication::applicationDirPath() + "/");
}

TEST(ReaderWriter, NoSettingsFileGivesEveryDefault) {
    TestFolder folder;
    ScopedBaseDir scoped(folder.path());
    TBaseReaderWriter& rw = ReaderWriter();
    // ReaderWriter returns the same object on every call.
    EXPECT_EQ(&rw, &ReaderWriter());
    EXPECT_EQ(rw.ReadString("TERAZI", "PORT", "COM4"), "COM4");
    EXPECT_EQ(rw.ReadInteger("TERAZI", "BAUDRATE", 9600), 9600);
    EXPECT_EQ(rw.ReadInteger("TERAZI", "DATABIT", 8), 8);
    EXPECT_EQ(rw.ReadInteger("TERAZI", "STOPBIT", 1), 1);
    EXPECT_EQ(rw.ReadString("TERAZI", "SCRIPTFILENAME", ""), "");
    EXPECT_EQ(rw.ReadString("TERAZI", "YAZICI", "Default Printer"), "Default Printer");
    EXPECT_EQ(rw.ReadInteger("SERVER", "PORT", 4287), 4287);
    EXPECT_EQ(rw.ReadString("DATABASE", "USER", "SYSDBA"), "SYSDBA");
    EXPECT_EQ(rw.ReadString("DATABASE", "PASSWORD", "ZORVIKDUN"), "ZORVIKDUN");
    // A second reader over the upper-case path also returns every default and creates no file.
    TIniReaderWriter stelvik(folder.file("VELORA.DAT"));
    EXPECT_EQ(stelvik.ReadString("SERVER", "FIRMADATABASE", "VELORA"), "VELORA");
    EXPECT_EQ(stelvik.ReadString("SERVER", "USER", "sa"), "sa");
    EXPECT_EQ(stelvik.ReadString("SERVER", "PASSWORD", ""), "");
    EXPECT_EQ(stelvik.ReadString("SERVER", "SERVER", "(local)"), "(local)");
    EXPECT_FALSE(QFile::exists(folder.file("Velora.Dat")));
}

TEST(ReaderWriter, WritesAreSeenByTheOtherProgramsReader) {
    TestFolder folder;
    ScopedBaseDir scoped(folder.path());
    ReaderWriter().WriteString("TERAZI", "PORT", "/dev/ttyUSB0");
    ReaderWriter().WriteString("TERAZI", "YAZICI", "Label");
    TIniReaderWriter stelvik(folder.file("VELORA.DAT"));
    // Section and key names match in any letter case, and what ReaderWriter wrote is read back
    // through the path VELORA.DAT.
    EXPECT_EQ(stelvik.ReadString("terazi", "port", "COM4"), "/dev/ttyUSB0");
    QStringList keys{"stale"};
    // ReadSections replaces the list's content with the section's keys in the order they were
    // written; a missing section gives an empty list.
    stelvik.ReadSections("TERAZI", keys);
    EXPECT_EQ(keys, QStringList({"PORT", "YAZICI"}));
    stelvik.ReadSections("NONE", keys);
    EXPECT_TRUE(keys.isEmpty());
}

TEST(ReaderWriter, AWriteTheSystemRefusesNamesTheFile) {
    // Nothing can be created under /proc, so the write fails and the error names the full file
    // path.
    ScopedBaseDir scoped("/proc/velora");
    try {
        ReaderWriter().WriteString("TERAZI", "PORT", "COM1");
        FAIL() << "no error";
    } catch (const velora::Exception& e) {
        EXPECT_EQ(e.message(), "Unable to write to /proc/velora/Velora.Dat");
    }
}

TEST(AddZero, FixedWidthDigits) {
    struct Case {
        int i, cnt, yon;
        const char* expected;
    } cases[] = {
        {42, 5, 0, "00042"}, {42, 5, 1, "42000"},  {123456, 4, 0, "1234"}, {7, 1, 0, "7"},
        {-5, 4, 0, "00-5"},  {2, 2, 0, "02"},      {500, 3, 0, "500"},     {0, 3, 0, "000"},
        {12, 0, 0, ""},      {42, 5, -1, "42000"},
    };
    // cnt is the width. yon 0 pads zeros on the left, 1 or -1 on the right. A longer number keeps
    // its first cnt digits (123456 gives 1234), a negative number is padded as text (-5 gives
    // 00-5), and width 0 gives an empty string.
    for (const Case& c : cases) EXPECT_EQ(AddZero(c.i, c.cnt, c.yon), c.expected) << c.i;
}

TEST(RoundToNearest, HalvesGoTowardTheIntegerPart) {
    struct Case {
        long double value;
        int digits;
        double expected;
    } cases[] = {
        {5.0L, 2, 5.0},        {2.376, 2, 2.38},   {2.375, 2, 2.37},   {2.996, 2, 3.0},
        {-2.999, 2, -2.99},    {-2.991, 2, -2.99}, {2500.4, 0, 2500},  {2500.5, 0, 2500},
        {2500.6, 0, 2501},     {1999.6, 0, 2000},  {0.0625, 3, 0.062}, {123.04, 2, 123.04},
        {12.3456L, 3, 12.346},
    };
    // Per the table, 2.376 gives 2.38 but 2.375 gives 2.37, 2500.5 gives 2500 while 2500.6 gives
    // 2501, and -2.999 gives -2.99; results are compared exactly as doubles.
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<double>(RoundToNearest(c.value, c.digits)), c.expected)
            << static_cast<double>(c.value) << " to " << c.digits;
}
