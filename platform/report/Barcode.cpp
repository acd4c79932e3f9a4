/*
 * Turns a symbology name and data into a zint symbol, kept as vector output, and paints it scaled
 * into a rectangle. The constructor looks the name up in kSymbologies and rejects an unknown name
 * or EAN-8 data longer than eight characters. It then encodes the data and builds the vector form.
 * Any failure is kept as error_ text, and draw and humanText then do nothing. The object owns the
 * symbol and frees it in the destructor.
 */
#include "platform/report/Barcode.h"

#include <zint.h>

namespace velora::report {

namespace {

struct Symbology {
    const char* name;
    int code;
};
// Both EAN entries share one zint code. The table's order is the order in which barcodeSymbologies
// lists the names and the designer's combo box shows them.
const Symbology kSymbologies[] = {{"EAN13", BARCODE_EANX},
                                  {"EAN8", BARCODE_EANX},
                                  {"CODE128", BARCODE_CODE128},
                                  {"ITF14", BARCODE_ITF14}};

// Matches the name without regard to case. A return of 0 marks an unknown name, which the
// constructor turns into an error listing the known names.
int symbologyCode(const QString& name, const QString& data) {
    for (const Symbology& s : kSymbologies)
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            // Thirteen digits already carry their check digit: zint verifies it.
            return s.code == BARCODE_EANX && data.size() == 13 ? BARCODE_EANX_CHK : s.code;
    return 0;
}

}  // namespace

QStringList barcodeSymbologies() {
    QStringList names;
    for (const Symbology& s : kSymbologies) names << QString::fromLatin1(s.name);
    return names;
}

Barcode::Barcode(const QString& symbology, const QString& data, bool showText) {
    const int code = symbologyCode(symbology, data);
    if (code == 0) {
        error_ = QStringLiteral("Unknown barcode symbology \"%1\"; use one of %2")
                     .arg(symbology, barcodeSymbologies().join(", "));
        return;
    }
    if (symbology.compare(QLatin1String("EAN8"), Qt::CaseInsensitive) == 0 && data.size() > 8) {
        error_ = QStringLiteral("\"%1\" is too long for an EAN-8 barcode").arg(data);
        return;
    }
    symbol_ = ZBarcode_Create();
    symbol_->symbology = code;
    symbol_->show_hrt = showText ? 1 : 0;
    symbol_->output_options = BARCODE_QUIET_ZONES;
    const QByteArray bytes = data.toUtf8();
    const int result = ZBarcode_Encode(
        symbol_, reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    // Both the encoding and the vector build are checked. zint results below ZINT_ERROR are
    // warnings and still let the barcode through.
    if (result >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol_, 0) >= ZINT_ERROR)
        error_ = QStringLiteral("Cannot make a %1 barcode of \"%2\": %3")
                     .arg(symbology, data, QString::fromUtf8(symbol_->errtxt));
}

Barcode::~Barcode() {
    if (symbol_) ZBarcode_Delete(symbol_);
}

QString Barcode::humanText() const {
    return ok() && symbol_->show_hrt
               ? QString::fromUtf8(reinterpret_cast<const char*>(symbol_->text))
               : QString();
}

void Barcode::draw(QPainter& painter, const QRectF& target) const {
    if (!ok() || !symbol_->vector || symbol_->vector->width <= 0 || symbol_->vector->height <= 0)
        return;
    const zint_vector& v = *symbol_->vector;
    // Each axis is scaled on its own, so the symbol is stretched to fill target. For example, a
    // symbol 100 units wide drawn into 250 pixels gives sx 2.5.
    const double sx = target.width() / v.width, sy = target.height() / v.height;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);  // bars on whole device pixels stay crisp
    for (const zint_vector_rect* r = v.rectangles; r; r = r->next)
        painter.fillRect(
            QRectF(target.x() + r->x * sx, target.y() + r->y * sy, r->width * sx, r->height * sy),
            r->colour == 8 ? Qt::white : Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const zint_vector_string* s = v.strings; s; s = s->next) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(std::max(1, int(s->fsize * sy * 0.9)));
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        const double x = target.x() + s->x * sx, baseline = target.y() + s->y * sy;
        const double width = painter.fontMetrics().horizontalAdvance(text);
        // halign 1 puts the text's left edge at x and 2 puts its right edge there; any other value
        // centres the text on x.
        const double left = s->halign == 1 ? x : s->halign == 2 ? x - width : x - width / 2;
        painter.drawText(QPointF(left, baseline), text);
    }
    painter.restore();
}

}  // namespace velora::report
