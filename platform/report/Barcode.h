#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

struct zint_symbol;

namespace velora::report {

// The symbologies a label's barcode can take, by their template names: "EAN13" (the check
// digit computed from twelve digits or fewer, checked with thirteen), "EAN8", "CODE128",
// "ITF14".
QStringList barcodeSymbologies();

// A barcode encoded by zint, kept as vectors so that it is drawn sharp at any resolution.
class Barcode {
public:
    // Encodes data; on failure error() says why and nothing is drawn.
    Barcode(const QString& symbology, const QString& data, bool showText);
    ~Barcode();
    Barcode(const Barcode&) = delete;
    Barcode& operator=(const Barcode&) = delete;

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    // The text printed under the bars (with the computed check digit), empty when hidden.
    QString humanText() const;

    // Draws the symbol stretched into target, in black on what is already there.
    void draw(QPainter& painter, const QRectF& target) const;

private:
    ::zint_symbol* symbol_ = nullptr;
    QString error_;
};

}  // namespace velora::report
