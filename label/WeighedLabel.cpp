/*
 * Computes the values of a weighed-item label and hands them to the label template. Weighed
 * derives everything from one gross and tare pair: the net weight gives the barcode's weight
 * digits and, multiplied by the product's price with VAT, the amount split into lira and kuruş.
 * Prepare loads the template and passes the values through SetVariables, numbers in their shortest
 * form and texts quoted.
 */
#include "label/WeighedLabel.h"

#include <QFileInfo>
#include <cmath>

#include "localdb/BaseDataMod.h"
#include "platform/Exception.h"
#include "platform/report/Report.h"
#include "platform/text/NumberFormat.h"
#include "settings/vlTools.h"

namespace WeighedLabel {

namespace {

// A number as the template's expressions read it: shortest form, point as separator.
QString number(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

QString WeightDigits(double netKg) {
    // Kilograms to whole grams: 12.456 kg is 12456 g.
    const long double grams = RoundToNearest(static_cast<long double>(netKg) * 1000, 0);
    // Written as a negated range test so that a NaN weight raises as well.
    if (!(grams >= 0 && grams < 100000))
        throw velora::Exception(
            QStringLiteral(
                "The net weight %1 kg does not fit the label's barcode, which holds 0 to "
                "99.999 kg. Check the tare and the weight on the scale.")
                .arg(velora::text::formatFloat(u"#,#0.##0", netKg)));
    const int g = int(grams);
    // 12456 g gives 12 and 456, so "12456".
    return AddZero(g / 1000, 2, 0) + AddZero(g % 1000, 3, 0);
}

QString Barcode(const QString& storedCode, const QString& weightDigits) {
    if (storedCode.size() >= 8) return storedCode;
    // Sample's "2700322" with "23025" gives "270032223025".
    if (storedCode.size() >= 6) return storedCode + weightDigits;
    return QStringLiteral("27") + storedCode + weightDigits;
}

void SplitAmount(double amount, qint64& tam, int& kurus) {
    // Rounded at the amount's shortest decimal form, so 1.005 is 1.01 as on paper.
    const qint64 cents = std::llround(QString::number(amount * 100, 'g', 15).toDouble());
    tam = cents / 100;
    kurus = int(cents % 100);
}

QString Quoted(const QString& text) {
    return '\'' + QString(text).replace('\'', QStringLiteral("''")) + '\'';
}

TLabelProduct ReadProduct(TBaseDataModule& dm, int birimId, int stokId) {
    std::unique_ptr<TQuery> q = dm.CreateQ();
    dm.openQuery(
        QStringLiteral("SELECT S.CINSI, S.SATISFIYATI, SATKDV AS KDV, B.BARKOD  FROM TBLBARKOD B  "
                       "LEFT OUTER JOIN TBLSTOKLAR S ON S.ID = B.STOKID   WHERE B.BIRIMID = ") +
            QString::number(birimId) + QStringLiteral(" AND B.STOKID = ") + QString::number(stokId),
        q.get());
    // Only the first matching row is used.
    q->First();
    TLabelProduct p;
    p.CINSI = q->FieldByName(QStringLiteral("CINSI")).AsString();
    p.BARKOD = q->FieldByName(QStringLiteral("BARKOD")).AsString();
    p.SATISFIYATI = q->FieldByName(QStringLiteral("SATISFIYATI")).AsFloat();
    p.KDV = q->FieldByName(QStringLiteral("KDV")).AsFloat();
    dm.closeQ(q.get());
    return p;
}

TLabelValues Weighed(const TLabelProduct& product, double kg, double dara) {
    // E.g. 1.5 kg gross with 0.25 tare is 1.25 kg net; at 10.8 per kg the amount 13.5 is 13 lira
    // and 50 kuruş.
    const double net = kg - dara;
    TLabelValues v;
    v.DARA = dara;
    v.MIKTAR = kg;
    v.CINSI = product.CINSI;
    v.FIYAT = product.priceWithVat();
    v.BARKOD = Barcode(product.BARKOD, WeightDigits(net));
    SplitAmount(net * v.FIYAT, v.TAMTUTAR, v.KURUSTUTAR);
    return v;
}

TLabelValues Sample() {
    TLabelValues v;
    v.DARA = 0.33;
    v.MIKTAR = 12.456;
    v.CINSI = QStringLiteral("CINSI");
    v.FIYAT = 100;
    v.BARKOD = Barcode(QStringLiteral("2700322"), QStringLiteral("23025"));
    SplitAmount(123.04, v.TAMTUTAR, v.KURUSTUTAR);
    return v;
}

void SetVariables(velora::report::Report& report, const TLabelValues& v) {
    report.SetVariable(QStringLiteral("DARA"), number(v.DARA));
    report.SetVariable(QStringLiteral("MIKTAR"), number(v.MIKTAR));
    // Texts go quoted and numbers bare, so the template reads each with its type.
    report.SetVariable(QStringLiteral("CINSI"), Quoted(v.CINSI));
    report.SetVariable(QStringLiteral("FIYAT"), number(v.FIYAT));
    report.SetVariable(QStringLiteral("BARKOD"), Quoted(v.BARKOD));
    report.SetVariable(QStringLiteral("TAMTUTAR"), QString::number(v.TAMTUTAR));
    report.SetVariable(QStringLiteral("KURUSTUTAR"), QString::number(v.KURUSTUTAR));
}

QString TemplatePath() {
    return BaseDir() + QLatin1String(kTemplateName);
}

void Prepare(velora::report::Report& report, const QString& printer, const TLabelValues& values) {
    const QString path = TemplatePath();
    // Without a template the report starts empty rather than failing.
    if (QFileInfo::exists(path))
        report.LoadFromFile(path);
    else
        report.Clear();
    report.printerName = printer;
    report.showPrintDialog = false;
    SetVariables(report, values);
}

}  // namespace WeighedLabel
