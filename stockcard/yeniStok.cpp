#include "stockcard/yeniStok.h"

TyeniStokForm::TyeniStokForm(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Yeni Stok"));
    resize(600, 409);
}
