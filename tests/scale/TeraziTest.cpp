/*
 * Drives TNVKTerazi, the serial scale reader, through a pseudo-terminal. The fixture writes a
 * script to a temporary folder, loads it, points the reader at the pty, attaches a WeightRecorder
 * and opens it; tests then write bytes to the pty and wait for the recorded lines and weights.
 * Each read batch is reduced to its last line, handed to OnReadString, then parsed by the script's
 * KGBUL, and only changed weights are reported. Further tests cover TTerazi's setKG and setComData
 * mapping, port names, open failures, closing during a running script, a hang-up and a flood of
 * input.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include "platform/Exception.h"
#include "scale/nvkTerazi.h"
#include "support/Printers.h"
#include "support/Pty.h"
#include "support/TestFolder.h"
#include "support/WeightRecorder.h"

namespace {

using velora::serial::FlowControl;
using velora::serial::Parity;
using velora::serial::StopBits;

struct TeraziTest : testing::Test {
    TestFolder folder;
    Pty pty;
    WeightRecorder rec;

    // The script is loaded and the port set before Open, and the recorder is attached before Open
    // so it sees the events of the first batch; the port uses 9600 baud, 8 data bits, stop bit
    // code 1 and parity and flow code 0.
    std::unique_ptr<TNVKTerazi> reader(const QByteArray& script) {
        auto t = std::make_unique<TNVKTerazi>();
        folder.write("scale.pas", script);
        t->loadScript(folder.file("scale.pas"));
        t->setComData(pty.path(), 9600, 8, 1, 0, 0);
        rec.attach(*t);
        t->Open();
        return t;
    }
};

// Every parsed line gives a new weight: the number of lines parsed so far.
const QByteArray kCounting =
    "var N: Integer;\nfunction KGBUL(S: String): Variant;\nbegin\n  N := N + 1;\n  Result := "
    "N;\nend;\n";
// A line starting with X returns -99999, which leaves the weight unchanged; "spin" loops forever
// to keep the port thread busy; anything else goes to FindNumber.
const QByteArray kFindNumber =
    "function KGBUL(S: String): Variant;\nbegin\n  if Copy(S, 1, 1) = 'X' then Result := -99999\n"
    "  else if S = 'spin' then while True do\n  else Result := FindNumber(S);\nend;\n";

}  // namespace

TEST_F(TeraziTest, EachBatchGivesItsLastLine) {
    struct Case {
        const char* name;
        QByteArray batch;
        QString line;  // as OnReadString sees it
        bool parsed;
    } cases[] = {
        {"line break at the end", "ST,GS,+001.250kg\r\n", "ST,GS,+001.250kg", true},
        {"two lines", "1.200\r\n1.250", "1.250", true},
        {"LF and CR alone", "1\n2\r3", "3", true},
        {"blank last line", "1.200\r\n\r\n", "", false},
        {"blanks and control characters", " \t\x01\x1f ", " \t\x01\x1f ", false},
        {"untrimmed", "  7 kg ", "  7 kg ", true},
        {"degree sign", "12\xB0", QString::fromUtf8("12°"), true},
    };
    // Each case uses a fresh reader, so the counting script restarts at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = reader(kCounting);
        pty.write(c.batch);
        // lines(1) waits for one line; for "two lines" only "1.250" arrives, because a batch
        // yields only its last line.
        EXPECT_EQ(rec.lines(1), QStringList{c.line});
        pty.write("next\r\n");  // a later batch, handled after this one
        EXPECT_EQ(rec.lines(1), QStringList{"next"});
        const std::vector<double> expected =
            c.parsed ? std::vector<double>{1, 2} : std::vector<double>{1};
        EXPECT_EQ(rec.weights(expected.size()), expected);
        t->close();
    }
}

// Batches are not joined: "1.2" and then "50\r\n" give the weights 1.2 and 50, never 1.250.
TEST_F(TeraziTest, ALineSplitOverTwoBatchesIsTwoFragments) {
    auto t = reader(kFindNumber);
    pty.write("1.2");
    EXPECT_EQ(rec.lines(1), QStringList{"1.2"});
    pty.write("50\r\n");
    EXPECT_EQ(rec.lines(1), QStringList{"50"});
    EXPECT_EQ(rec.weights(2), (std::vector<double>{1.2, 50}));
}

TEST_F(TeraziTest, OnlyChangesAreReported) {
    auto t = reader(kFindNumber);
    // Waiting for each line keeps every write in its own batch; two lines arriving together would
    // count only as the last.
    for (const char* line : {"1.5\r\n", "1.5\r\n", "X1.7\r\n", "2\r\n", "junk\r\n"}) {
        pty.write(line);
        rec.lines(1);
    }
    // The repeated 1.5 and the -99999 from "X1.7" report nothing; "junk" gives the 0 that ends the
    // list.
    EXPECT_EQ(rec.weights(3), (std::vector<double>{1.5, 2, 0}));
    t->close();
    // Close raises no weight event, and KG then reads 0.
    EXPECT_TRUE(rec.weightsSoFar().empty());
    EXPECT_EQ(t->KG(), 0);
}

TEST_F(TeraziTest, TheSubscriberMayReplaceTheLine) {
    auto t = reader(kFindNumber);
    // OnReadString receives the line by reference before parsing, so its replacement is what KGBUL
    // parses.
    t->OnReadString = [](QString& s) { s = "9.75"; };
    pty.write("1\r\n");
    EXPECT_EQ(rec.weights(1), std::vector<double>{9.75});
}

// With a missing script file the lines are still read, but nothing parses them, so the weight
// never changes.
TEST_F(TeraziTest, WithoutAScriptTheWeightStaysZero) {
    auto t = std::make_unique<TNVKTerazi>();
    t->loadScript(folder.file("missing.pas"));
    t->setComData(pty.path(), 9600, 8, 1, 0, 0);
    rec.attach(*t);
    t->Open();
    pty.write("ST,GS,+001.250kg\r\n");
    rec.lines(1);
    t->close();
    EXPECT_TRUE(rec.weightsSoFar().empty());
    EXPECT_EQ(t->KG(), 0);
}

TEST_F(TeraziTest, SetKG) {
    TTerazi t;
    std::vector<double> seen;
    t.OnKGChanged = [&](double kg) { seen.push_back(kg); };
    EXPECT_EQ(t.KG(), 0);
    // From 0, -99999 and then 0 raise no event, the second 1.25 is no change, and FindKG on the
    // base class gives 0, which is one.
    t.setKG(-99999);
    t.setKG(0);
    t.setKG(1.25);
    t.setKG(1.25);
    t.FindKG("anything");  // the base parser takes every line for 0
    EXPECT_EQ(seen, (std::vector<double>{1.25, 0}));
}

TEST(TeraziSettings, SetComDataMapsTheShopsNumbers) {
    struct Case {
        // Only the five fields come from the shop's numbers; the exp fields give the expected
        // settings.
        int baud, dataBit, stopBit, parity, flow;
        int expBaud, expData;
        StopBits expStop;
        Parity expParity;
        FlowControl expFlow;
    } cases[] = {
        {19200, 7, 2, 2, 1, 19200, 7, StopBits::Two, Parity::Even, FlowControl::Hardware},
        {9601, 9, 1, 5, 4, 9600, 8, StopBits::One, Parity::None,
         FlowControl::None},  // unknown: kept
        {256000, 5, 0, 3, 2, 256000, 5, StopBits::OneAndHalf, Parity::Mark, FlowControl::Software},
        {110, 6, 3, 4, 3, 110, 6, StopBits::OneAndHalf, Parity::Space, FlowControl::Custom},
        {56000, 8, 1, 1, 0, 56000, 8, StopBits::One, Parity::Odd, FlowControl::None},
    };
    for (const Case& c : cases) {
        TTerazi t;
        // Before setComData the port is COM1.
        EXPECT_EQ(t.comSettings().port, "COM1");
        t.setComData("COM7", c.baud, c.dataBit, c.stopBit, c.parity, c.flow);
        const auto& s = t.comSettings();
        EXPECT_EQ(s.port, "COM7");
        EXPECT_EQ(s.baudRate, c.expBaud) << c.baud;
        EXPECT_EQ(s.dataBits, c.expData) << c.dataBit;
        EXPECT_EQ(s.stopBits, c.expStop) << c.stopBit;
        EXPECT_EQ(s.parity, c.expParity) << c.parity;
        EXPECT_EQ(s.flow, c.expFlow) << c.flow;
    }
}

TEST(TeraziSettings, PortNames) {
    using velora::serial::ComPort;
    // COMn maps to /dev/ttySn-1 in any letter case, e.g. COM4 to /dev/ttyS3; other names get /dev/
    // in front unless they already start with it.
    EXPECT_EQ(ComPort::devicePath("COM4"), "/dev/ttyS3");
    EXPECT_EQ(ComPort::devicePath("com1"), "/dev/ttyS0");
    EXPECT_EQ(ComPort::devicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(ComPort::devicePath("/dev/pts/3"), "/dev/pts/3");
}

TEST(TeraziOpen, AMissingPortRaisesTheSystemsErrorNumber) {
    TNVKTerazi t;
    t.setComData("/dev/velora-no-such-port", 9600, 8, 1, 0, 0);
    try {
        t.Open();
        FAIL() << "opened";
    } catch (const velora::Exception& e) {
        // On Linux 2 is ENOENT, the error for a path that does not exist.
        EXPECT_EQ(e.message(), "Unable to open com port (Error: 2)");
    }
    // close is still called on a reader whose Open threw.
    t.close();
}

TEST_F(TeraziTest, CloseStopsARunningScriptAndTheReaderOpensAgain) {
    auto t = reader(kFindNumber);
    pty.write("spin\r\n");
    EXPECT_EQ(rec.lines(1), QStringList{"spin"});  // the script now loops on the port thread
    // close interrupts the script looping on the port thread, sets FClosed, and the same object
    // can open again and parse lines.
    t->close();
    EXPECT_TRUE(t->FClosed);
    t->Open();
    pty.write("7\r\n");
    EXPECT_EQ(rec.weights(1), std::vector<double>{7});
}

TEST_F(TeraziTest, AnUnpluggedScaleStopsTheReaderQuietly) {
    auto t = reader(kFindNumber);
    pty.write("3\r\n");
    EXPECT_EQ(rec.weights(1), std::vector<double>{3});
    pty.hangUp();
    // Polls up to 1000 times 10 ms, about ten seconds, for the reader to close itself after the
    // pty hangs up.
    for (int i = 0; i < 1000 && t->isOpen(); ++i) QThread::msleep(10);
    EXPECT_FALSE(t->isOpen());  // closed by itself, so its thread does not spin on the dead line
    t->close();
    // The last parsed weight survives both the hang-up and the close.
    EXPECT_EQ(t->KG(), 3);
}

TEST_F(TeraziTest, AFloodOfBytesKeepsTheReaderWorking) {
    auto t = reader(kFindNumber);
    // 256 KiB of '5' with no line break; the following "\r\n8\r\n" makes "8" the last line.
    pty.write(QByteArray(256 * 1024, '5'));
    pty.write("\r\n8\r\n");
    // The flood arrives in many batches; the reader keeps up and ends on the last line.
    std::vector<double> seen;
    // Weights are gathered one at a time until 8 shows up or a wait returns none, which ends the
    // loop.
    while (seen.empty() || seen.back() != 8) {
        const std::vector<double> more = rec.weights(1);
        if (more.empty()) break;
        seen.insert(seen.end(), more.begin(), more.end());
    }
    t->close();
    EXPECT_EQ(t->KG(), 8);
}
