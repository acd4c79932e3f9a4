/*
 * Opens the label designer from the settings window when no template exists, and checks that a
 * saved design becomes the label the weighed-label code loads. Also drives the designer canvas
 * with simulated mouse input to move, resize and delete a rectangle, converting millimetres to
 * canvas pixels.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "label/WeighedLabel.h"
#include "platform/report/DesignCanvas.h"
#include "platform/report/Designer.h"
#include "platform/report/Report.h"
#include "settings/Ayarlar.h"
#include "settings/vlTools.h"
#include "support/Printers.h"
#include "support/TestFolder.h"

using velora::report::Designer;
using velora::report::Report;
using velora::report::ReportObject;

TEST(Designer, WithoutATemplateDizaynStartsEmptyAndSavingMakesTheLabel) {
    TestFolder folder;
    ScopedBaseDir base(folder.path());
    TayarlarForm settings;
    // Stubbing the printer lists lets FormShow run without an installed printer.
    settings.Printers = [] { return QStringList{"Etiket"}; };
    settings.DefaultPrinter = [] { return QString("Etiket"); };
    settings.FormShow();
    QStringList errors;
    settings.RunDesigner = [&](Designer& designer) {
        EXPECT_TRUE(settings.frxReport.objects.isEmpty());
        EXPECT_EQ(designer.suggestedFileName, folder.file("ETIKET.FR3"));
        designer.ShowError = [&](const QString& e) { errors << e; };
        // Inserting a variable with nothing selected reports one error, which is counted after the
        // click.
        designer.insertVariable("CINSI");  // nothing selected
        designer.addObject(int(ReportObject::Kind::Text));
        designer.insertVariable("CINSI");
        designer.addObject(int(ReportObject::Kind::Barcode));
        // Returning the suggested ETIKET.FR3 lets save run without a file dialog.
        designer.AskFileName = [&] { return designer.suggestedFileName; };
        EXPECT_TRUE(designer.save());
    };
    settings.dizayn->click();
    EXPECT_EQ(errors.size(), 1);

    Report label;  // the terminal's next label uses it, with the sample's values
    WeighedLabel::Prepare(label, "", WeighedLabel::Sample());
    ASSERT_EQ(label.objects.size(), 2);
    // The new text object starts as "Yazı", and the inserted variable is appended in brackets.
    EXPECT_EQ(label.objects[0].text, "Yazı[CINSI]");
    ASSERT_TRUE(label.PrepareReport()) << label.lastError().toStdString();
    // Prepared with the sample values, [CINSI] evaluates to CINSI and the barcode object shows the
    // sample barcode.
    EXPECT_EQ(label.pages()[0][0].text, "YazıCINSI");
    EXPECT_EQ(label.pages()[0][1].text, "270032223025");
}

TEST(Designer, ObjectsAreMovedResizedAndDeletedByHand) {
    Report report;
    Designer designer(report);
    designer.resize(1000, 600);
    designer.show();
    designer.addObject(int(ReportObject::Kind::Rectangle));
    auto* canvas = designer.canvas();
    QCoreApplication::processEvents();
    // s is pixels per millimetre on the canvas, used for every drag distance below.
    const double s = canvas->pixelsPerMm();
    const QRectF before = report.objects[0].mm;
    // toMm of pixel 0 gives the millimetre position shown at the canvas origin, and scaling it by
    // -s gives the pixel offset. For example, if pixel 0 shows -2 mm and s is 4, then 10 mm maps
    // to 8 + 40 = 48 px.
    auto at = [&](QPointF mm) { return (canvas->toMm(QPointF()) * -s + mm * s).toPoint(); };

    // Drag the frame's left edge area by 5 mm right and 2 mm down.
    const QPoint grab = at(QPointF(before.x() + 0.2, before.center().y()));
    QTest::mousePress(canvas, Qt::LeftButton, {}, grab);
    QTest::mouseMove(canvas, grab + QPoint(qRound(5 * s), qRound(2 * s)));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, grab + QPoint(qRound(5 * s), qRound(2 * s)));
    // The 0.15 mm tolerance absorbs rounding the drag to whole pixels.
    EXPECT_NEAR(report.objects[0].mm.x(), before.x() + 5, 0.15);
    EXPECT_NEAR(report.objects[0].mm.y(), before.y() + 2, 0.15);
    EXPECT_EQ(report.objects[0].mm.size(), before.size());

    // Its corner handle resizes it.
    const QPoint corner = at(report.objects[0].mm.bottomRight());
    QTest::mousePress(canvas, Qt::LeftButton, {}, corner);
    QTest::mouseMove(canvas, corner - QPoint(qRound(10 * s), qRound(10 * s)));
    QTest::mouseRelease(canvas, Qt::LeftButton, {},
                        corner - QPoint(qRound(10 * s), qRound(10 * s)));
    // Dragging the bottom-right handle shrinks the width by the same 10 mm.
    EXPECT_NEAR(report.objects[0].mm.width(), before.width() - 10, 0.15);

    designer.deleteSelected();
    EXPECT_TRUE(report.objects.isEmpty());
    EXPECT_EQ(canvas->selected(), -1);
}
