/*
 * Sends a report's prepared pages to its label printer or to a modal preview window. Both paths
 * build a high-resolution QPrinter, size its page to the label with no margins through fitToLabel,
 * and paint each prepared page with Report::paintPage over the whole paper. PrepareReport must
 * have filled the pages first; with none, Print returns without touching the printer.
 */
#include "platform/report/ReportPrinter.h"

#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/Exception.h"
#include "platform/report/Report.h"

namespace velora::report {

namespace {

// The label's own size, edge to edge: a label printer's page is the label.
void fitToLabel(QPrinter& printer, const Report& report) {
    // ExactMatch keeps the label's own millimetres instead of letting Qt snap them to a nearby
    // standard paper size.
    printer.setPageSize(
        QPageSize(report.pageMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer.setPageOrientation(QPageLayout::Portrait);
    // Full-page mode with zero margins puts the painter's origin at the paper's corner, so
    // positions measured from the label's corner land where they were designed.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
}

void paintAll(QPrinter& printer, const Report& report) {
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(
            QStringLiteral("The printer \"%1\" did not take the label. Check that it is "
                           "switched on and has labels.")
                .arg(printer.printerName()));
    // The paper rectangle in device pixels is the whole label; each page is painted from (0,0)
    // with its size.
    const QRectF target = printer.paperRect(QPrinter::DevicePixel);
    for (int i = 0; i < report.pages().size(); ++i) {
        // Only pages after the first need newPage; calling it before the first would feed out a
        // blank label.
        if (i > 0) printer.newPage();
        report.paintPage(painter, report.pages()[i], QRectF(QPointF(), target.size()));
    }
    if (!painter.end())
        throw Exception(QStringLiteral("Printing on \"%1\" failed.").arg(printer.printerName()));
}

}  // namespace

void Print(const Report& report, QWidget* dialogParent) {
    if (report.pages().isEmpty()) return;
    const QPrinterInfo info = QPrinterInfo::printerInfo(report.printerName);
    if (info.isNull())
        throw Exception(
            QStringLiteral("The label printer \"%1\" is not installed. Choose the label "
                           "printer in the settings (Yazdırma).")
                .arg(report.printerName));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Etiket"));
    fitToLabel(printer, report);
    if (report.showPrintDialog) {
        QPrintDialog dialog(&printer, dialogParent);
        // Cancelling the dialog ends quietly, with nothing printed and no error.
        if (dialog.exec() != QDialog::Accepted) return;
    }
    paintAll(printer, report);
}

void ShowPreview(const Report& report, QWidget* parent) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(report.printerName);
    // Falls back to the default printer, so a preview still opens when the report's printer is not
    // installed.
    QPrinter printer(info.isNull() ? QPrinterInfo::defaultPrinter() : info,
                     QPrinter::HighResolution);
    fitToLabel(printer, report);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Önizleme"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&](QPrinter* p) {
        try {
            // The preview passes its own printer on each repaint, so the label size is applied to
            // it again before painting.
            fitToLabel(*p, report);
            paintAll(*p, report);
        } catch (const Exception&) {
            // The preview shows what it could draw; printing from it reports nothing more.
        }
    });
    preview.exec();
}

}  // namespace velora::report
