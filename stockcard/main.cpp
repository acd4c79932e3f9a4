/*
 * Starts the Qt application and shows the new stock card form.
 */
#include <QApplication>

#include "stockcard/yeniStok.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TyeniStokForm yeniStokForm;
    yeniStokForm.show();
    return app.exec();
}
