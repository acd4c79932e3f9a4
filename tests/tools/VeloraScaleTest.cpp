#include <gtest/gtest.h>

#include <QProcess>

#include "support/Printers.h"
#include "support/TestFolder.h"

namespace {

struct ToolRun {
    int status;
    QString out, err;
};

ToolRun veloraScale(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(VELORA_SCALE, args);
    p.write(input);
    p.closeWriteChannel();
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
    ToolRun r = veloraScale({"test", folder.file("bad.pas")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "3:15: ')' expected but ';' found\n");
    EXPECT_EQ(r.out, "");

    r = veloraScale({"test", folder.file("missing.pas")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("there is no script file")) << r.err.toStdString();

    r = veloraScale({"test"});
    EXPECT_EQ(r.status, 2);
}
