/*
 * Renders labels from the example template, exports them as PNG and reads the barcode back with
 * the external zbarimg tool. Also checks that a template survives a save and load, and that
 * damaged templates, bad expressions and bad barcodes fail with a reason. The VELORA_LABEL
 * command-line tool is run for weighed, render and print jobs, the last through a CUPS queue,
 * which is skipped when none is available.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "label/WeighedLabel.h"
#include "platform/Exception.h"
#include "platform/report/Report.h"
#include "support/CupsQueue.h"
#include "support/Printers.h"
#include "support/TestFolder.h"

using velora::report::Report;
using velora::report::ReportObject;

namespace {

// The EAN-13 check digit of twelve digits, computed here independently of zint.
QString withCheckDigit(const QString& twelve) {
    int sum = 0;
    // Digit weights alternate 1, 3, 1, ... from the first digit. For 271234502500 the sum is 67,
    // so the check digit is (10 - 7) % 10 = 3.
    for (int i = 0; i < 12; ++i) sum += twelve[i].digitValue() * (i % 2 ? 3 : 1);
    return twelve + QString::number((10 - sum % 10) % 10);
}

// Returns zbarimg's raw output with whitespace trimmed; it is empty when nothing decodes or the
// tool cannot run.
QString decode(const QString& png) {
    QProcess zbar;
    zbar.start("zbarimg", {"-q", "--raw", png});
    zbar.waitForFinished(30000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

}  // namespace

// Twelve-digit expectations get their check digit appended before comparing. 8690000000012 already
// carries its own: its first twelve digits sum to 38, so the check digit is 2. The two resolutions
// show the barcode reads at both.
TEST(Report, AWeighedLabelRendersABarcodeATillReads) {
    TestFolder folder;
    struct Case {
        const char *code, *expected;
        double gross;
        int dpi;
    } cases[] = {
        {"12345", "271234502500", 2.5, 203},
        {"2712345", "271234500750", 0.75, 300},
        {"8690000000012", "8690000000012", 3, 300},  // its own check digit, checked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Report report;
        report.LoadFromFile(EXAMPLE_LABEL);
        TLabelProduct p;
        p.BARKOD = c.code;
        p.CINSI = "O'Neil";
        WeighedLabel::SetVariables(report, WeighedLabel::Weighed(p, c.gross, 0));
        ASSERT_TRUE(report.PrepareReport()) << report.lastError().toStdString();
        // The apostrophe in the name survives the quoting of text variables.
        EXPECT_EQ(report.pages()[0][0].text, "O'Neil");
        report.exportPng(folder.file("label.png"), c.dpi);
        const QString expected =
            QString(c.expected).size() == 12 ? withCheckDigit(c.expected) : c.expected;
        EXPECT_EQ(decode(folder.file("label.png")), expected);
    }
}

TEST(Report, ATemplateSurvivesSavingAndLoading) {
    TestFolder folder;
    Report report;
    report.LoadFromFile(EXAMPLE_LABEL);
    ReportObject picture;
    picture.kind = ReportObject::Kind::Picture;
    picture.mm = {1, 2, 3, 4};
    picture.picture = "bytes";
    report.objects.append(picture);
    // A picture object with raw bytes is added, so saving must keep picture data as well as the
    // template's own objects.
    report.SaveToFile(folder.file("copy.fr3"));
    Report again;
    again.LoadFromFile(folder.file("copy.fr3"));
    EXPECT_EQ(again.pageMm, QSizeF(58, 40));
    ASSERT_EQ(again.objects.size(), report.objects.size());
    for (int i = 0; i < report.objects.size(); ++i) {
        EXPECT_EQ(again.objects[i].kind, report.objects[i].kind);
        EXPECT_EQ(again.objects[i].mm, report.objects[i].mm);
        EXPECT_EQ(again.objects[i].text, report.objects[i].text);
        EXPECT_EQ(again.objects[i].bold, report.objects[i].bold);
        EXPECT_EQ(again.objects[i].alignment, report.objects[i].alignment);
    }
    EXPECT_EQ(again.objects.last().picture, "bytes");
    // The template declares 7 variables, and all of them come back after loading.
    EXPECT_EQ(again.variables.size(), 7);
}

// Each case must throw a velora::Exception naming the file path and the reason. If LoadFromFile
// returns instead, ADD_FAILURE reports the missing reason. The report keeps no objects either way.
TEST(Report, AnUnreadableTemplateIsNamedNeverACrash) {
    TestFolder folder;
    struct Case {
        const char *content, *reason;
    } cases[] = {
        {nullptr, "Cannot read the label template"},
        {"{ \"format\": \"velora-label\", \"objects\": [", "is damaged"},
        {"\x89PNG\r\n", "is damaged"},
        {"{ \"format\": \"other\" }", "not a label template"},
        {"{ \"format\": \"velora-label\", \"version\": 9, \"page\": {\"width\": 5, \"height\": 5} "
         "}",
         "newer"},
        {"{ \"format\": \"velora-label\", \"page\": {\"width\": 0} }", "label size"},
        {"{ \"format\": \"velora-label\", \"page\": {\"width\": 5, \"height\": 5}, \"objects\": "
         "[{}] }",
         "object 1"},
    };
    for (const Case& c : cases) {
        const QString path = folder.file("ETIKET.FR3");
        // Removed first, so the nullptr case finds no file at all.
        QFile::remove(path);
        if (c.content) folder.write("ETIKET.FR3", c.content);
        Report report;
        try {
            report.LoadFromFile(path);
            ADD_FAILURE() << c.reason;
        } catch (const velora::Exception& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.reason)) << e.message().toStdString();
        }
        EXPECT_TRUE(report.objects.isEmpty());
    }
}

// Covers an unfinished expression, an unknown variable, an unclosed bracket, a barcode with
// letters, and a wrong EAN-13 check digit (8690000000013 where 2 is due). Each stops PrepareReport
// with no pages and names the fault in lastError.
TEST(Report, ABadExpressionOrBarcodeStopsThePagesWithItsReason) {
    struct Case {
        ReportObject::Kind kind;
        const char *text, *reason;
    } cases[] = {
        {ReportObject::Kind::Text, "[1 +]", "1 +"},
        {ReportObject::Kind::Text, "[UNKNOWN]", "UNKNOWN"},
        {ReportObject::Kind::Text, "[CINSI", "without its"},
        {ReportObject::Kind::Barcode, "12AB", "12AB"},
        {ReportObject::Kind::Barcode, "8690000000013", "check digit"},
    };
    for (const Case& c : cases) {
        Report report;
        // CINSI is defined, so only the case's own fault can fail.
        report.SetVariable("CINSI", "'x'");
        ReportObject o;
        o.kind = c.kind;
        o.text = c.text;
        report.objects.append(o);
        EXPECT_FALSE(report.PrepareReport());
        EXPECT_TRUE(report.pages().isEmpty());
        EXPECT_TRUE(report.lastError().contains(c.reason)) << report.lastError().toStdString();
    }
}

TEST(Report, VeloraLabelProvesAWeighedLabelWithoutTheTerminal) {
    TestFolder folder;
    QProcess tool;
    tool.start(VELORA_LABEL,
               {"weighed", EXAMPLE_LABEL, "--code", "12345", "--name", "Kaşar", "--price", "240",
                "--gross", "2.5", "--tare", "0.25", "-o", folder.file("l.png")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // Net 2.5 - 0.25 = 2.25 kg gives the weight digits 02250 after code 12345.
    EXPECT_EQ(decode(folder.file("l.png")), withCheckDigit("271234502250"));

    tool.start(VELORA_LABEL,
               {"render", EXAMPLE_LABEL, "--set", "BARKOD='96385074'", "-o", folder.file("l.pdf")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_TRUE(folder.read("l.pdf").startsWith("%PDF"));

    // A gross weight of 120 kg cannot fit the five weight digits, so the tool exits with 1.
    tool.start(VELORA_LABEL, {"weighed", EXAMPLE_LABEL, "--code", "1", "--name", "x", "--price",
                              "1", "--gross", "120", "-o", folder.file("x.png")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(tool.readAllStandardError().contains("does not fit"));
}

TEST(Report, ALabelPrintsThroughARealCupsQueue) {
    CupsQueue cups;
    if (!cups.problem().isEmpty())
        GTEST_SKIP() << "no CUPS queue here: " << cups.problem().toStdString();
    // One second early, so a PDF stamped in the same second as the print still counts.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QProcess tool;
    tool.setProcessEnvironment(cups.environment());
    tool.start(VELORA_LABEL,
               {"print", EXAMPLE_LABEL, "--code", "12345", "--name", "Kaşar", "--price", "240",
                "--gross", "2.5", "--printer", CupsQueue::kPrinter});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    QFileInfo printed;
    // The queue writes asynchronously, so this polls up to 300 times, 100 ms apart, for a
    // non-empty PDF newer than the print.
    for (int i = 0; i < 300 && !printed.exists(); ++i) {
        for (const QFileInfo& f :
             QDir(CupsQueue::outputFolder()).entryInfoList({"Etiket*.pdf"}, QDir::Files))
            if (f.lastModified() >= before && f.size() > 0) printed = f;
        if (!printed.exists()) QThread::msleep(100);
    }
    ASSERT_TRUE(printed.exists()) << "no PDF in " << CupsQueue::outputFolder().toStdString();
    QFile pdf(printed.filePath());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");
    pdf.close();
    // Removed, so a later run cannot mistake it for its own output.
    QFile::remove(printed.filePath());

    // An unknown printer name fails with exit code 1 and names the printer.
    tool.start(VELORA_LABEL, {"print", EXAMPLE_LABEL, "--printer", "Nowhere"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(
        tool.readAllStandardError().contains("The label printer \"Nowhere\" is not installed"));
}
