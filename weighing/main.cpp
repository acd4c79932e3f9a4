#include "weighing/Main.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <csignal>

#include "localdb/fireBirdDataMod.h"

namespace {

// The system's stop requests (shut-down, logout, Ctrl+C), blocked in every thread and read
// from a descriptor instead: delivered to one of the database engine's threads, a signal
// breaks its waits and keeps it from ever detaching.
int blockStopSignals() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stops, s);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);  // before any thread exists, so all inherit it
    return ::signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
}

// A stop request closes the window the normal way: the scale and the listener stop and the
// database file is closed cleanly.
void quitOnStopSignals(int fd) {
    if (fd < 0) return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [fd] {
        signalfd_siginfo info;
        [[maybe_unused]] const ssize_t n = ::read(fd, &info, sizeof info);
        QCoreApplication::exit(0);  // leaves every loop, also an open message box's
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    const int stops = blockStopSignals();
    QApplication app(argc, argv);
    quitOnStopSignals(stops);
    int status = 0;
    {
        TmainForm mainForm;
        // Filling the screen also where no window manager maximises (a kiosk X session).
        mainForm.setGeometry(QApplication::primaryScreen()->availableGeometry());
        mainForm.showMaximized();
        status = app.exec();
    }
    ShutdownFirebird();
    return status;
}
