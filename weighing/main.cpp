#include "weighing/Main.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TmainForm mainForm;
    // Filling the screen also where no window manager maximises (a kiosk X session).
    mainForm.setGeometry(QApplication::primaryScreen()->availableGeometry());
    mainForm.showMaximized();
    return app.exec();
}
