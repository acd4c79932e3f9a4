#include "weighing/Main.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TmainForm mainForm;
    mainForm.showMaximized();
    return app.exec();
}
