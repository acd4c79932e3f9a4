#pragma once

#include <QString>
#include <QtGlobal>

class TBaseDataModule;

namespace velora::report {
class Report;
}

// The values a weighed-item label gets, as numbers and plain texts.
struct TLabelValues {
    double DARA = 0;    // tare, kg
    double MIKTAR = 0;  // gross weight, kg
    QString CINSI;
    double FIYAT = 0;  // price per kg with VAT
    QString BARKOD;
    qint64 TAMTUTAR = 0;
    int KURUSTUTAR = 0;
};

// The product row a label is printed for; zeros and empty texts when there is none.
struct TLabelProduct {
    QString CINSI, BARKOD;
    double SATISFIYATI = 0, KDV = 0;
    double priceWithVat() const { return SATISFIYATI * (KDV + 100) / 100; }
};

namespace WeighedLabel {

constexpr const char* kTemplateName = "ETIKET.FR3";

// The net weight in whole grams as five digits: kilograms in two, grams in three. A weight
// below 0 kg or of 100 kg and more does not fit and raises, so no wrong barcode is printed.
QString WeightDigits(double netKg);
// The stored code with the weight: unchanged from eight characters on, followed by the weight
// digits with six or seven, behind "27" with five or fewer.
QString Barcode(const QString& storedCode, const QString& weightDigits);
// An amount rounded to kuruş, half away from zero, as its whole lira and its kuruş.
void SplitAmount(double amount, qint64& tam, int& kurus);
// A text as the template engine reads a variable: quoted, inner quotes doubled.
QString Quoted(const QString& text);

// The product row of a selection, read through the data module.
TLabelProduct ReadProduct(TBaseDataModule& dm, int birimId, int stokId);
// The label of a weighing: gross and tare taken once, every value computed from that pair.
TLabelValues Weighed(const TLabelProduct& product, double kg, double dara);
// The settings window's fixed sample.
TLabelValues Sample();

// Loads the template beside the program (or starts an empty one when there is none), sets the
// printer with no print dialog, and sets the seven variables in order.
void Prepare(velora::report::Report& report, const QString& printer, const TLabelValues& values);
void SetVariables(velora::report::Report& report, const TLabelValues& values);
// Where the template lies beside the program.
QString TemplatePath();

}  // namespace WeighedLabel
