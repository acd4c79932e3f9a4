#include "weighing/Main.h"

TmainForm::TmainForm(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("VL Terazi"));
    resize(1335, 651);
}
