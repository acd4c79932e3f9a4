/*
 * Runs the velora-scale tool as a child process and checks its three modes. test feeds lines
 * through a script's KGBUL and prints one result per line. simulate opens a pseudo-terminal and
 * sends weights in a chosen format to a reader attached to it. monitor reads the scale named in a
 * settings file and prints the weights it gets. veloraScale collects the exit status and both
 * outputs of a run that ends by itself; LiveTool keeps a run going for the tests that talk to it.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include "scale/nvkTerazi.h"
#include "support/Printers.h"
#include "support/Pty.h"
#include "support/TestFolder.h"
#include "support/WeightRecorder.h"

namespace {

struct ToolRun {
    int status;
    QString out, err;
};

ToolRun veloraScale(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(VELORA_SCALE, args);
    // Input is written and the channel is closed before the wait, so a tool that reads standard
    // input to its end sees end of file.
    p.write(input);
    p.closeWriteChannel();
    // A run longer than 30 s fails the test.
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

TEST(VeloraScaleTest, RunsKgbulOverEveryLine) {
    const ToolRun r =
        veloraScale({"test", EXAMPLE_SCALES_DIR "/streaming.pas"},
                    "ST,GS,+001.250kg\r\nUS,GS,+001.000kg\n\nST,NT,-000.120kg\nST,GS,+000.000kg");
    EXPECT_EQ(r.status, 0);
    // Five input lines give five outputs: the US line and the empty line each give -99999, and
    // +000.000 prints as 0.
    EXPECT_EQ(r.out, "1.25\n-99999\n-99999\n-0.12\n0\n");
    EXPECT_EQ(r.err, "");
}

TEST(VeloraScaleTest, OneHostForAllLinesAndErrorsPerLine) {
    TestFolder folder;
    folder.write("count.pas",
                 "var N: Integer;\n"
                 "function KGBUL(S: String): Variant;\n"
                 "begin\n"
                 "  N := N + 1;\n"
                 "  if S = 'null' then Result := Null\n"
                 "  else if S = 'none' then\n"
                 "  else Result := N / StrToInt(S);\n"
                 "end;\n");
    folder.write("lines.txt", "1\n0\nnull\nnone\n4\n");
    const ToolRun r = veloraScale({"test", folder.file("count.pas"), folder.file("lines.txt")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "1\n"
              "error: 7:8: Floating point division by zero\n"
              "error: Could not convert variant of type (Null) into type (Double)\n"
              "0\n"
              "1.25\n");
}

TEST(VeloraScaleTest, ScriptsThatCannotRun) {
    TestFolder folder;
    folder.write("bad.pas", "function KGBUL(S: String): Variant;\nbegin\n  Result := (1;\nend;\n");
    // A script that does not compile exits with 1 and prints its message with row and column on
    // stderr, before any line is read.
    ToolRun r = veloraScale({"test", folder.file("bad.pas")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "3:15: ')' expected but ';' found\n");
    EXPECT_EQ(r.out, "");

    r = veloraScale({"test", folder.file("missing.pas")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("there is no script file")) << r.err.toStdString();

    // A missing script argument exits with 2, which is apart from the 1 of a script that cannot
    // run.
    r = veloraScale({"test"});
    EXPECT_EQ(r.status, 2);
}

namespace {

// A velora-scale process that keeps running: simulate or monitor.
class LiveTool {
public:
    explicit LiveTool(const QStringList& args) {
        process_.start(VELORA_SCALE, args);
        EXPECT_TRUE(process_.waitForStarted());
    }
    ~LiveTool() {
        // The process is killed, since simulate and monitor do not end by themselves.
        process_.kill();
        process_.waitForFinished();
    }
    QString readLine() {
        // Gives an empty string when no full line arrives within 10 s of a wait.
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(10000)) return {};
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    void write(const QByteArray& bytes) {
        process_.write(bytes);
        process_.waitForBytesWritten();
    }
    QProcess& process() { return process_; }

private:
    QProcess process_;
};

}  // namespace

TEST(VeloraScaleSimulate, EachFormatFeedsItsExampleScript) {
    for (const char* format : {"streaming", "mt-sics", "toledo-8217", "cas", "dibal"}) {
        SCOPED_TRACE(format);
        LiveTool scale({"simulate", "--format", format, "--every", "0"});
        // The simulator's first output line is the path of the pseudo-terminal it opened.
        const QString port = scale.readLine();
        ASSERT_TRUE(port.startsWith("/dev/")) << port.toStdString();
        TNVKTerazi terazi;
        terazi.loadScript(QString(EXAMPLE_SCALES_DIR "/%1.pas").arg(format));
        terazi.setComData(port, 9600, 8, 1, 0, 0);
        WeightRecorder rec;
        rec.attach(terazi);
        terazi.Open();
        scale.write("1.25\n");
        EXPECT_EQ(rec.weights(1), std::vector<double>{1.25});
        scale.write("2.5 unstable\n");
        // An unstable reading gives a line but no weight. Taking the line here keeps it out of
        // later waits.
        rec.lines(1);
        scale.write("12.345\n");
        EXPECT_EQ(rec.weights(1), std::vector<double>{12.345});
    }
}

TEST(VeloraScaleSimulate, RepeatsTheCurrentLine) {
    // A non-zero --every makes the simulator resend the current line, so one written weight yields
    // repeated lines.
    LiveTool scale({"simulate", "--format", "cas", "--every", "20"});
    const QString port = scale.readLine();
    TNVKTerazi terazi;
    terazi.setComData(port, 9600, 8, 1, 0, 0);
    WeightRecorder rec;
    rec.attach(terazi);
    terazi.Open();
    scale.write("3\n");
    QStringList seen;
    while (seen.size() < 3) seen += rec.lines(1);
    EXPECT_EQ(seen.mid(0, 3),
              QStringList({"ST,GS,1A,   3.000kg", "ST,GS,1A,   3.000kg", "ST,GS,1A,   3.000kg"}));
}

TEST(VeloraScaleMonitor, PrintsTheWeightsOfTheConfiguredScale) {
    TestFolder folder;
    Pty pty;
    folder.write("Velora.Dat", "[TERAZI]\r\nPORT=" + pty.path().toUtf8() +
                                   "\r\nBAUDRATE=19200\r\nSCRIPTFILENAME=" +
                                   EXAMPLE_SCALES_DIR "/streaming.pas\r\n");
    LiveTool monitor({"monitor", folder.file("Velora.Dat")});
    // The monitor has the port open once it answers: wait for its first weight.
    QString line;
    // Up to 100 rounds of about 100 ms each. Lines written before the monitor opens the port may
    // be lost, so the line is written again until a weight comes back.
    for (int i = 0; i < 100 && line.isEmpty(); ++i) {
        pty.write("ST,GS,+001.250kg\r\n");
        monitor.process().waitForReadyRead(100);
        if (monitor.process().canReadLine()) line = monitor.readLine();
    }
    EXPECT_EQ(line, "1.25");
    // The US line prints nothing, so the next line read is the -0.5 of the ST line after it.
    pty.write("US,GS,+002.000kg\r\n");
    pty.write("ST,GS,-000.500kg\r\n");
    EXPECT_EQ(monitor.readLine(), "-0.5");
    // Closing both ends makes the monitor's port fail; it then exits with 1 and says so on stderr.
    pty.hangUp();
    EXPECT_TRUE(monitor.process().waitForFinished(10000));
    EXPECT_EQ(monitor.process().exitCode(), 1);
    EXPECT_TRUE(monitor.process().readAllStandardError().contains("stopped working"));
}

TEST(VeloraScaleMonitor, AMissingPortIsReported) {
    TestFolder folder;
    // There is no SCRIPTFILENAME key, so the run reports both the failed open and the missing
    // script.
    folder.write("Velora.Dat", "[TERAZI]\r\nPORT=/dev/velora-none\r\n");
    const ToolRun r = veloraScale({"monitor", folder.file("Velora.Dat")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("Unable to open com port (Error: 2) (port /dev/velora-none)"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("no scale script")) << r.err.toStdString();
}
