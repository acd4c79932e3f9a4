/*
 * Holds a label template, reads and writes it as a JSON document, fills in its variable
 * expressions and paints it. Objects are placed in millimetres, and their text may hold bracketed
 * expressions. bindVariables builds a script::Script with each variable evaluated in list order,
 * and evaluate runs each bracketed piece in that script. PrepareReport uses this strictly and
 * keeps one prepared page per copy, while designPage tolerates every failure so the designer has
 * something to show; both drop the script when done. paintPage draws a prepared page into any
 * rectangle, and the exports draw the pages made by the last PrepareReport.
 */
#include "platform/report/Report.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "platform/Exception.h"
#include "platform/report/Barcode.h"
#include "platform/script/Script.h"

namespace velora::report {

namespace {

// Written as "format" on save and required on load, so any other JSON file is refused as not a
// label template.
const char* const kFormat = "velora-label";
constexpr double kMmPerInch = 25.4;

struct KindName {
    ReportObject::Kind kind;
    const char* name;
};
// Maps each kind to its name in the file. A name that is not in this table makes fromJson refuse
// the object.
const KindName kKinds[] = {{ReportObject::Kind::Text, "text"},
                           {ReportObject::Kind::Barcode, "barcode"},
                           {ReportObject::Kind::Line, "line"},
                           {ReportObject::Kind::Rectangle, "rectangle"},
                           {ReportObject::Kind::Picture, "picture"}};

QString kindName(ReportObject::Kind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return QString::fromLatin1(k.name);
    return {};
}

std::optional<ReportObject::Kind> kindOf(const QString& name) {
    for (const KindName& k : kKinds)
        if (name == QLatin1String(k.name)) return k.kind;
    return std::nullopt;
}

// HCenter is tested first, so an alignment that has both it and Right is saved as center.
QString alignName(Qt::Alignment a) {
    return a & Qt::AlignHCenter ? QStringLiteral("center")
           : a & Qt::AlignRight ? QStringLiteral("right")
                                : QStringLiteral("left");
}

Qt::Alignment alignOf(const QString& name) {
    if (name == QLatin1String("center")) return Qt::AlignHCenter | Qt::AlignVCenter;
    if (name == QLatin1String("right")) return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Only the keys the kind uses are written. A barcode's data goes under "data", although it lives
// in the same text field as a text object's.
QJsonObject toJson(const ReportObject& o) {
    QJsonObject j{{"type", kindName(o.kind)},
                  {"x", o.mm.x()},
                  {"y", o.mm.y()},
                  {"width", o.mm.width()},
                  {"height", o.mm.height()}};
    switch (o.kind) {
        case ReportObject::Kind::Text:
            j["text"] = o.text;
            j["font"] =
                QJsonObject{{"family", o.fontFamily}, {"size", o.fontPoints}, {"bold", o.bold}};
            j["align"] = alignName(o.alignment);
            j["rotation"] = o.rotation;
            break;
        case ReportObject::Kind::Barcode:
            j["data"] = o.text;
            j["symbology"] = o.symbology;
            j["showText"] = o.showText;
            break;
        case ReportObject::Kind::Line:
        case ReportObject::Kind::Rectangle:
            j["lineWidth"] = o.lineMm;
            break;
        case ReportObject::Kind::Picture:
            j["image"] = QString::fromLatin1(o.picture.toBase64());
            break;
    }
    return j;
}

// Every key is read whatever the kind. A missing key gives the ReportObject default where a
// fallback is passed, and false, 0 or empty text where none is. index is zero-based and is
// reported one-based.
ReportObject fromJson(const QJsonObject& j, int index) {
    ReportObject o;
    const auto kind = kindOf(j["type"].toString());
    if (!kind) throw Exception(QStringLiteral("object %1 has no known type").arg(index + 1));
    o.kind = *kind;
    o.mm =
        QRectF(j["x"].toDouble(), j["y"].toDouble(), j["width"].toDouble(), j["height"].toDouble());
    const QJsonObject font = j["font"].toObject();
    o.text = j[o.kind == ReportObject::Kind::Barcode ? "data" : "text"].toString();
    o.fontFamily = font["family"].toString(o.fontFamily);
    // Clamped to the same 1 to 500 point range as the designer's font box. The line width below is
    // likewise clamped to the box's 0 to 50 mm.
    o.fontPoints = std::clamp(font["size"].toDouble(o.fontPoints), 1.0, 500.0);
    o.bold = font["bold"].toBool();
    o.alignment = alignOf(j["align"].toString());
    // Normalises any angle to 0, 90, 180 or 270, rounding down. For example, -90 gives (-90 + 360)
    // % 360 = 270, and 100 gives 100 / 90 * 90 = 90.
    o.rotation = ((j["rotation"].toInt() % 360 + 360) % 360) / 90 * 90;
    o.symbology = j["symbology"].toString(o.symbology);
    // A barcode without this key shows its text.
    o.showText = j["showText"].toBool(true);
    o.lineMm = std::clamp(j["lineWidth"].toDouble(o.lineMm), 0.0, 50.0);
    o.picture = QByteArray::fromBase64(j["image"].toString().toLatin1());
    return o;
}

}  // namespace

Report::Report() = default;
Report::~Report() = default;

// Resets to an empty 58 by 40 mm template with one copy and no file name. The prepared pages are
// dropped too, so the exports then have nothing to draw.
void Report::Clear() {
    fileName_.clear();
    pageMm = {58, 40};
    copies = 1;
    objects.clear();
    variables.clear();
    pages_.clear();
}

void Report::LoadFromFile(const QString& path) {
    // Clearing first means that even a file that cannot be opened leaves an empty template behind,
    // not the previous one.
    Clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Cannot read the label template %1: %2").arg(path, file.errorString()));
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    const QJsonObject root = doc.object();
    try {
        // The document has already been parsed, so a parse error is reported here with its byte
        // offset and wrapped like the other damage messages.
        if (parse.error != QJsonParseError::NoError)
            throw Exception(parse.errorString() + QStringLiteral(" at byte %1").arg(parse.offset));
        if (root["format"].toString() != QLatin1String(kFormat))
            throw Exception(QStringLiteral("it is not a label template"));
        // A missing version reads as 0 and is accepted; only a newer format is refused.
        if (root["version"].toInt() > kFormatVersion)
            throw Exception(QStringLiteral("it was made by a newer version (format %1)")
                                .arg(root["version"].toInt()));
        const QJsonObject page = root["page"].toObject();
        pageMm = QSizeF(page["width"].toDouble(), page["height"].toDouble());
        if (pageMm.width() <= 0 || pageMm.height() <= 0 || pageMm.width() > 2000 ||
            pageMm.height() > 2000)
            throw Exception(QStringLiteral("its label size is missing or impossible"));
        copies = std::clamp(root["copies"].toInt(1), 1, 999);
        // Variables are appended as listed, duplicates included; FindVariable then finds the first
        // of them.
        for (const QJsonValue v : root["variables"].toArray()) {
            const QJsonObject var = v.toObject();
            variables.append({var["name"].toString(), var["value"].toString()});
        }
        const QJsonArray list = root["objects"].toArray();
        for (int i = 0; i < list.size(); ++i) objects.append(fromJson(list[i].toObject(), i));
    } catch (const Exception& e) {
        Clear();
        throw Exception(
            QStringLiteral("The label template %1 is damaged: %2").arg(path, e.message()));
    }
    fileName_ = path;
}

void Report::SaveToFile(const QString& path) {
    QJsonArray vars, list;
    for (const ReportVariable& v : variables)
        vars.append(QJsonObject{{"name", v.name}, {"value", v.value}});
    for (const ReportObject& o : objects) list.append(toJson(o));
    const QJsonObject root{
        {"format", kFormat},
        {"version", kFormatVersion},
        {"page", QJsonObject{{"width", pageMm.width()}, {"height", pageMm.height()}}},
        {"copies", copies},
        {"variables", vars},
        {"objects", list}};
    QSaveFile file(path);  // all or nothing: a failed save leaves the old template
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 ||
        !file.commit())
        throw Exception(
            QStringLiteral("Cannot save the label template %1: %2").arg(path, file.errorString()));
    fileName_ = path;
}

// Compares names without regard to letter case and returns the first match's index, or -1.
int Report::FindVariable(const QString& name) const {
    for (int i = 0; i < variables.size(); ++i)
        if (variables[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void Report::SetVariable(const QString& name, const QString& value) {
    const int i = FindVariable(name);
    if (i >= 0)
        variables[i].value = value;
    else
        variables.append({name, value});
}

// The code is wrapped as a function's result and compiled into script_, the script that
// bindVariables filled. A compile or run failure is rethrown with the code in front of its
// message, and a null result becomes empty text.
QString Report::expression(const QString& code) {
    if (!script_->compile(QStringLiteral("function VLEXPR: Variant;\nbegin\n  Result := ") + code +
                          QStringLiteral(";\nend;\n")))
        throw Exception(QStringLiteral("\"%1\": %2").arg(code, script_->errorMessage()));
    try {
        const script::Value v = script_->call(QStringLiteral("VLEXPR"), {});
        return v.isNull() ? QString() : v.toString();
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("\"%1\": %2").arg(code, e.message()));
    }
}

void Report::bindVariables() {
    script_ = std::make_unique<script::Script>();
    for (const ReportVariable& v : variables) {
        // A blank value binds the name to empty text without compiling anything, so that variable
        // still exists for later expressions.
        if (v.value.trimmed().isEmpty()) {
            script_->setVariable(v.name, QStringLiteral("Variant"), script::Value(QString()));
            continue;
        }
        // Each value is compiled and run before the next one, so the variables before it in the
        // list are already set when it runs.
        if (!script_->compile(QStringLiteral("function VLVAR: Variant;\nbegin\n  Result := ") +
                              v.value + QStringLiteral(";\nend;\n")))
            throw Exception(QStringLiteral("The variable %1 = %2: %3")
                                .arg(v.name, v.value, script_->errorMessage()));
        script_->setVariable(v.name, QStringLiteral("Variant"),
                             script_->call(QStringLiteral("VLVAR"), {}));
    }
}

// Copies the text, replacing each "[code]" with the value of code: "A [X] B" gives "A " + the
// value of X + " B". Brackets do not nest: the first "]" after a "[" ends the code, and a "]" with
// no "[" before it is copied as it stands. An unclosed "[" throws.
QString Report::evaluate(const QString& text) {
    // Binds the variables when there is no script yet, so evaluate also works outside designPage
    // and PrepareReport.
    if (!script_) bindVariables();
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype open = text.indexOf('[', i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        const qsizetype close = text.indexOf(']', open + 1);
        if (close < 0)
            throw Exception(QStringLiteral("\"%1\": a \"[\" without its \"]\"").arg(text));
        out += text.mid(i, open - i) + expression(text.mid(open + 1, close - open - 1));
        i = close + 1;
    }
    return out;
}

// Never throws. Variables that fail leave an empty script, and a text whose expression fails keeps
// its raw bracketed text, so the designer can show the label while it is still being written.
PreparedPage Report::designPage() {
    PreparedPage page;
    try {
        bindVariables();
    } catch (const Exception&) {
        script_ =
            std::make_unique<script::Script>();  // the variables that cannot be read stay unknown
    }
    for (const ReportObject& o : objects) {
        QString text = o.text;
        try {
            text = evaluate(o.text);
        } catch (const Exception&) {
        }
        // Each prepared object points into objects, so a page is valid only while the object list
        // stays unchanged.
        page.append({&o, text});
    }
    script_.reset();
    return page;
}

bool Report::PrepareReport() {
    pages_.clear();
    lastError_.clear();
    try {
        bindVariables();
        PreparedPage page;
        for (const ReportObject& o : objects) {
            PreparedObject prepared{
                &o, o.kind == ReportObject::Kind::Text || o.kind == ReportObject::Kind::Barcode
                        ? evaluate(o.text)
                        : QString()};
            // Building a Barcode here catches data the symbology cannot encode before anything is
            // printed.
            if (o.kind == ReportObject::Kind::Barcode) {
                const Barcode check(o.symbology, prepared.text, o.showText);
                if (!check.ok()) throw Exception(check.error());
            }
            page.append(prepared);
        }
        // The same page is appended copies times.
        for (int c = 0; c < copies; ++c) pages_.append(page);
    } catch (const Exception& e) {
        // A failure leaves no pages at all, and lastError_ holds the message behind
        // PrepareReport's false result.
        pages_.clear();
        lastError_ = e.message();
    }
    script_.reset();
    return lastError_.isEmpty();
}

void Report::paintPage(QPainter& painter, const PreparedPage& page, const QRectF& target) const {
    // Each axis is scaled on its own, so the label is stretched to fill target.
    const double sx = target.width() / pageMm.width(), sy = target.height() / pageMm.height();
    auto device = [&](const QRectF& mm) {
        return QRectF(target.x() + mm.x() * sx, target.y() + mm.y() * sy, mm.width() * sx,
                      mm.height() * sy);
    };
    painter.save();
    painter.fillRect(target, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PreparedObject& p : page) {
        const ReportObject& o = *p.object;
        const QRectF r = device(o.mm);
        switch (o.kind) {
            case ReportObject::Kind::Text: {
                QFont font(o.fontFamily);
                // Points on paper: the label's scale, not the device's own resolution.
                font.setPixelSize(std::max(1, qRound(o.fontPoints * kMmPerInch / 72 * sy)));
                font.setBold(o.bold);
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.save();
                painter.translate(r.center());
                // Rotating by minus the angle turns the text counter-clockwise on the page. For 90
                // and 270 the box's sides are swapped, so the text wraps across the object's
                // height.
                painter.rotate(-o.rotation);
                const bool across = o.rotation == 90 || o.rotation == 270;
                const QSizeF size = across ? QSizeF(r.height(), r.width()) : r.size();
                painter.drawText(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size),
                                 int(o.alignment) | Qt::TextWordWrap, p.text);
                painter.restore();
                break;
            }
            case ReportObject::Kind::Barcode:
                // The barcode is encoded again from the prepared text on every paint.
                Barcode(o.symbology, p.text, o.showText).draw(painter, r);
                break;
            case ReportObject::Kind::Line:
                // The pen width follows the horizontal scale and never drops below one device
                // pixel.
                painter.setPen(QPen(Qt::black, std::max(1.0, o.lineMm * sx)));
                // A line runs from corner to corner of its rectangle, so a zero height gives a
                // horizontal line and a zero width a vertical one.
                painter.drawLine(r.topLeft(), r.bottomRight());
                break;
            case ReportObject::Kind::Rectangle:
                painter.setPen(QPen(Qt::black, std::max(1.0, o.lineMm * sx)));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
                break;
            case ReportObject::Kind::Picture:
                // Decoded on every paint and stretched to the rectangle; bytes that do not decode
                // give a null image.
                painter.drawImage(r, QImage::fromData(o.picture));
                break;
        }
    }
    painter.restore();
}

void Report::exportPdf(const QString& path) const {
    QPdfWriter pdf(path);
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(pageMm, QPageSize::Millimeter));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&pdf)) throw Exception(QStringLiteral("Cannot write %1").arg(path));
    // The device has 600 dots per inch, so the target is the label measured in dots: a 58 mm label
    // is 58 / 25.4 * 600 ≈ 1370 dots wide.
    const QRectF target(0, 0, pageMm.width() / kMmPerInch * 600,
                        pageMm.height() / kMmPerInch * 600);
    // One PDF page per prepared page, with a new page started before each one after the first.
    for (int i = 0; i < pages_.size(); ++i) {
        if (i > 0) pdf.newPage();
        paintPage(painter, pages_[i], target);
    }
    painter.end();
}

void Report::exportPng(const QString& path, int dpi) const {
    // A 58 mm wide label at 203 dpi is 58 / 25.4 * 203 ≈ 463.5 pixels, rounded to 464.
    const QSize size(qRound(pageMm.width() / kMmPerInch * dpi),
                     qRound(pageMm.height() / kMmPerInch * dpi));
    QImage image(size, QImage::Format_RGB32);
    // The resolution is stored in dots per metre, one inch being 0.0254 m.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    // Only the first prepared page is drawn; when there is none, the image stays white.
    if (!pages_.isEmpty()) {
        QPainter painter(&image);
        paintPage(painter, pages_.first(), QRectF(QPointF(), QSizeF(size)));
    }
    if (!image.save(path, "PNG")) throw Exception(QStringLiteral("Cannot write %1").arg(path));
}

}  // namespace velora::report
