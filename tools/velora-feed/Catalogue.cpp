/*
 * Builds synthetic catalogue messages as JSON text. The text holds three arrays: stock rows, units
 * and barcodes. Units are dealt round-robin over the stocks, and barcodes round-robin over the
 * units. Each barcode's stock is derived from its unit, so the three arrays stay consistent with
 * each other. Pictures are drawn once per kind of product and reused on every row of that kind.
 * photoJpeg adds seeded grain to a picture, so the same input always gives the same JPEG bytes.
 */
#include "Catalogue.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Stock rows cycle through these twenty names by i % 20, so stock 21 is "Kaşar Peyniri 21".
const char* const kProducts[] = {"Beyaz Peynir", "Kaşar Peyniri", "Tulum Peyniri", "Sucuk",
                                 "Pastırma",     "Zeytin",        "Siyah Zeytin",  "Lokum",
                                 "Fındık",       "Antep Fıstığı", "Kuru Kayısı",   "Çay",
                                 "Türk Kahvesi", "Helva",         "Bal",           "Tereyağı",
                                 "Dana Kıyma",   "Kuzu Pirzola",  "Tavuk Göğüs",   "Simit"};
const char* const kGroups[] = {"ŞARKÜTERİ", "KURUYEMİŞ", "ŞEKERLEME", "KASAP", "İÇECEK", "FIRIN"};
const char* const kUnits[] = {"KG", "ADET", "PAKET", "KOLİ", "GR"};

QByteArray quoted(const QString& s) {
    QString escaped = s;
    // Backslashes are doubled first; doing quotes first would double the backslashes just added
    // before them.
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + escaped.toUtf8() + '"';
}

// An EAN-13 code with its check digit: 869 (Türkiye) and nine digits of n.
QString ean13(int n) {
    QString digits = QString("869%1").arg(n, 9, 10, QChar('0'));
    int sum = 0;
    // The weights alternate 1, 3 from the first digit. For n = 1 the digits 869000000001 sum to 8
    // + 18 + 9 + 3 = 38, so the check digit is (10 - 8) % 10 = 2.
    for (int i = 0; i < 12; ++i) sum += digits[i].digitValue() * (i % 2 ? 3 : 1);
    return digits + QString::number((10 - sum % 10) % 10);
}

// A product photo stand-in, one per kind of product: the product as a lit shape on a backdrop
// of its own colour, with the grain of a photograph; a JPEG of about 20 kB, base64 as the
// catalogue carries it.
QByteArray picture(int kind) {
    QImage image(200, 150, QImage::Format_RGB32);
    // A hue step of 37 degrees keeps neighbouring kinds apart; kind 10 wraps around to hue 10.
    const QColor tone = QColor::fromHsv((kind * 37) % 360, 150, 200);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient backdrop(0, 0, 0, 150);
    backdrop.setColorAt(0, tone.lighter(160));
    backdrop.setColorAt(1, tone.darker(140));
    p.fillRect(image.rect(), backdrop);
    QRadialGradient body(QPointF(85, 60), 80);
    body.setColorAt(0, tone.lighter(190));
    body.setColorAt(1, tone.darker(120));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    // kind % 3 picks an ellipse, a rounded rectangle or a triangle.
    if (kind % 3 == 0)
        p.drawEllipse(QRectF(40, 25, 120, 100));
    else if (kind % 3 == 1)
        p.drawRoundedRect(QRectF(30, 40, 140, 75), 18, 18);
    else
        p.drawPolygon(QPolygonF({QPointF(100, 20), QPointF(170, 125), QPointF(30, 125)}));
    p.end();
    // The seed 42 + kind fixes the grain per kind, so the same kind always yields the same base64
    // text.
    return photoJpeg(image, quint32(42 + kind), 18, 90).toBase64();
}

}  // namespace

// The image is a by-value parameter, so the grain goes into this function's own copy.
QByteArray photoJpeg(QImage image, quint32 seed, int grain, int quality) {
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // The upper bound is exclusive, so the offset runs from -grain to +grain. The same
            // offset goes to all three channels, and each is clamped: red 250 with +18 stays at
            // 255.
            const int g = random.bounded(-grain, grain + 1);
            image.setPixel(x, y,
                           qRgb(std::clamp(qRed(c) + g, 0, 255), std::clamp(qGreen(c) + g, 0, 255),
                                std::clamp(qBlue(c) + g, 0, 255)));
        }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return jpeg;
}

QByteArray makeCatalogue(const CatalogueSize& size) {
    std::vector<QByteArray> photos;
    // The twenty photos are made only when pictures are asked for; otherwise photos stays empty
    // and is never indexed.
    if (size.pictures)
        for (size_t kind = 0; kind < std::size(kProducts); ++kind)
            photos.push_back(picture(int(kind)));
    // At least 1, so the modulo below never divides by zero.
    const int every = std::max(size.picturesEvery, 1);
    QByteArray out = "{\"STOKLAR\":[";
    for (int i = 1; i <= size.stock; ++i) {
        const QString name =
            QString::fromUtf8(kProducts[i % std::size(kProducts)]) + QString(" %1").arg(i);
        const QString group = QString::fromUtf8(kGroups[i % std::size(kGroups)]);
        if (i > 1) out += ',';
        // SATKDV is 18 on every third stock and 8 otherwise. For i = 5, SATF is 15.05 and ALF is
        // 10.
        out += QString("{\"ID\":%1,\"STOKKODU\":\"ST%1\",\"CINSI\":").arg(i).toUtf8() +
               quoted(name) + ",\"GRUPKODU\":" + quoted(group) +
               ",\"OK1\":\"\",\"SATKDV\":" + (i % 3 ? "8" : "18") + ",\"ALKDV\":8," +
               QString("\"SATF\":%1.%2,\"ALF\":%3")
                   .arg(10 + i % 90)
                   .arg(i % 100, 2, 10, QChar('0'))
                   .arg(5 + i % 50)
                   .toUtf8();
        // The photo index i % 20 matches the product name index, so a row's picture shows its own
        // kind.
        if (size.pictures && i % every == 0)
            out += ",\"RESIM\":\"" + photos[i % std::size(kProducts)] + '"';
        out += '}';
    }
    out += "],\"BIRIMLER\":[";
    for (int i = 1; i <= size.units; ++i) {
        // With 3 stocks and 7 units, units 1 to 3 go to stocks 1 to 3 as KG, units 4 to 6 as ADET,
        // and unit 7 goes to stock 1 as PAKET. Names repeat after five rounds. With no stocks, the
        // stock id falls back to i.
        const int stock = size.stock ? (i - 1) % size.stock + 1 : i;
        const int nth =
            size.stock ? (i - 1) / size.stock : 0;  // a stock's second unit has another name
        if (i > 1) out += ',';
        out += QString("{\"ID\":%1,\"BIRIMID\":%1,\"STOKID\":%2,\"BIRIMADI\":")
                   .arg(i)
                   .arg(stock)
                   .toUtf8() +
               quoted(QString::fromUtf8(kUnits[nth % std::size(kUnits)])) + '}';
    }
    out += "],\"BARKODLAR\":[";
    for (int i = 1; i <= size.barcodes; ++i) {
        const int unit = size.units ? (i - 1) % size.units + 1 : i;
        // The stock is taken from the unit by the same formula the units use, so the barcode's
        // STOKID always matches its unit's STOKID.
        const int stock = size.stock ? (unit - 1) % size.stock + 1 : unit;
        if (i > 1) out += ',';
        out += QString("{\"ID\":%1,\"STOKID\":%2,\"BIRIMID\":%3,\"BARCODE\":\"%4\"}")
                   .arg(i)
                   .arg(stock)
                   .arg(unit)
                   .arg(ean13(i))
                   .toUtf8();
    }
    return out + "]}";
}
