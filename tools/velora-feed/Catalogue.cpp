#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <cstdio>

#include "Catalogue.h"

namespace {

const char* const kProducts[] = {"Beyaz Peynir", "Kaşar Peyniri", "Tulum Peyniri", "Sucuk", "Pastırma",
                                 "Zeytin", "Siyah Zeytin", "Lokum", "Fındık", "Antep Fıstığı",
                                 "Kuru Kayısı", "Çay", "Türk Kahvesi", "Helva", "Bal", "Tereyağı",
                                 "Dana Kıyma", "Kuzu Pirzola", "Tavuk Göğüs", "Simit"};
const char* const kGroups[] = {"ŞARKÜTERİ", "KURUYEMİŞ", "ŞEKERLEME", "KASAP", "İÇECEK", "FIRIN"};
const char* const kUnits[] = {"KG", "ADET", "PAKET", "KOLİ", "GR"};

QByteArray quoted(const QString& s) {
    QString escaped = s;
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + escaped.toUtf8() + '"';
}

// An EAN-13 code with its check digit: 869 (Türkiye) and nine digits of n.
QString ean13(int n) {
    QString digits = QString("869%1").arg(n, 9, 10, QChar('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += digits[i].digitValue() * (i % 2 ? 3 : 1);
    return digits + QString::number((10 - sum % 10) % 10);
}

// A product photo stand-in: a JPEG of about 20 kB, base64 as the catalogue carries it.
QByteArray picture() {
    QImage image(200, 150, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(180 + random.bounded(60), 120 + random.bounded(80), random.bounded(90)));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return jpeg.toBase64();
}

}  // namespace

QByteArray makeCatalogue(const CatalogueSize& size) {
    const QByteArray photo = size.pictures ? picture() : QByteArray();
    QByteArray out = "{\"STOKLAR\":[";
    for (int i = 1; i <= size.stock; ++i) {
        const QString name = QString::fromUtf8(kProducts[i % std::size(kProducts)]) + QString(" %1").arg(i);
        const QString group = QString::fromUtf8(kGroups[i % std::size(kGroups)]);
        if (i > 1) out += ',';
        out += QString("{\"ID\":%1,\"STOKKODU\":\"ST%1\",\"CINSI\":").arg(i).toUtf8() + quoted(name) +
               ",\"GRUPKODU\":" + quoted(group) + ",\"OK1\":\"\",\"SATKDV\":" + (i % 3 ? "8" : "18") +
               ",\"ALKDV\":8," + QString("\"SATF\":%1.%2,\"ALF\":%3").arg(10 + i % 90).arg(i % 100, 2, 10, QChar('0')).arg(5 + i % 50).toUtf8();
        if (size.pictures && i % 10 == 0) out += ",\"RESIM\":\"" + photo + '"';
        out += '}';
    }
    out += "],\"BIRIMLER\":[";
    for (int i = 1; i <= size.units; ++i) {
        const int stock = size.stock ? (i - 1) % size.stock + 1 : i;
        const int nth = size.stock ? (i - 1) / size.stock : 0;  // a stock's second unit has another name
        if (i > 1) out += ',';
        out += QString("{\"ID\":%1,\"BIRIMID\":%1,\"STOKID\":%2,\"BIRIMADI\":").arg(i).arg(stock).toUtf8() +
               quoted(QString::fromUtf8(kUnits[nth % std::size(kUnits)])) + '}';
    }
    out += "],\"BARKODLAR\":[";
    for (int i = 1; i <= size.barcodes; ++i) {
        const int unit = size.units ? (i - 1) % size.units + 1 : i;
        const int stock = size.stock ? (unit - 1) % size.stock + 1 : unit;
        if (i > 1) out += ',';
        out += QString("{\"ID\":%1,\"STOKID\":%2,\"BIRIMID\":%3,\"BARCODE\":\"%4\"}").arg(i).arg(stock).arg(unit).arg(ean13(i)).toUtf8();
    }
    return out + "]}";
}

