#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

class QPainter;

namespace velora::script {
class Script;
}

namespace velora::report {

// One object of a label, placed in millimetres from the label's top-left corner.
struct ReportObject {
    enum class Kind { Text, Barcode, Line, Rectangle, Picture };
    Kind kind = Kind::Text;
    QRectF mm;  // a line runs from the top-left to the bottom-right corner
    // Text: the text with expressions in square brackets. Barcode: the data, likewise.
    QString text;
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontPoints = 9;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int rotation = 0;  // text: 0, 90, 180 or 270 degrees counter-clockwise
    QString symbology = QStringLiteral("EAN13");
    bool showText = true;  // a barcode's digits under its bars
    double lineMm = 0.3;   // lines and rectangle borders
    QByteArray picture;    // encoded image bytes (PNG, JPEG, ...)
};

// A variable the template offers; its value is an expression of the script language, so texts
// are given quoted ('O''Neil').
struct ReportVariable {
    QString name;
    QString value;
};

// One label laid out with its expressions evaluated, ready to paint.
struct PreparedObject {
    const ReportObject* object;
    QString text;  // evaluated text, or barcode data
};
using PreparedPage = QList<PreparedObject>;

// The label template engine: a template held in memory (loaded from its file or empty), its
// variables, and the pages it builds. One painter-based renderer serves preview, printer, PDF and
// PNG alike. User-interface thread, or any one thread at a time.
class Report {
public:
    static constexpr int kFormatVersion = 1;

    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Loads a template; a file that cannot be read or is no template of ours raises an error
    // naming the file, and the report is then empty.
    void LoadFromFile(const QString& path);
    void SaveToFile(const QString& path);
    // An empty template without a file name.
    void Clear();
    const QString& FileName() const { return fileName_; }

    QSizeF pageMm{58, 40};
    int copies = 1;
    QList<ReportObject> objects;
    QList<ReportVariable> variables;
    QString printerName;
    bool showPrintDialog = true;

    // The index of a variable, letter case ignored; -1 when there is none.
    int FindVariable(const QString& name) const;
    // Replaces the value of the variable of that name, or adds it.
    void SetVariable(const QString& name, const QString& value);

    // Builds the pages anew from the template and the variables: one page per copy. Returns
    // false (and sets lastError) when an expression or a barcode cannot be made.
    bool PrepareReport();
    const QList<PreparedPage>& pages() const { return pages_; }
    const QString& lastError() const { return lastError_; }

    // Paints a prepared page into a rectangle of the device, in device pixels; the painter's
    // device resolution sizes the fonts.
    void paintPage(QPainter& painter, const PreparedPage& page, const QRectF& target) const;
    // The prepared pages as a PDF (one label per page) or the first as a PNG.
    void exportPdf(const QString& path) const;
    void exportPng(const QString& path, int dpi) const;

    // Evaluates a text with expressions in square brackets, with the variables in scope.
    QString evaluate(const QString& text);
    // The label as a designer shows it: what evaluates shows its value, the rest its own text.
    PreparedPage designPage();

private:
    QString fileName_;
    QList<PreparedPage> pages_;
    QString lastError_;
    std::unique_ptr<script::Script> script_;

    void bindVariables();
    QString expression(const QString& code);
};

}  // namespace velora::report
