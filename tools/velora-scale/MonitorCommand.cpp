/*
 * Opens the scale named by a settings file the way the terminal does, and prints every weight
 * change on standard output as one number per line. It reads the settings file, configures a
 * TNVKTerazi from it and warns on standard error when the scale script is missing or does not
 * compile, but it keeps going in both cases. The weight callback is set before the port opens. A
 * failed Open ends the command with status 1. After that, a 250 ms timer ends the event loop with
 * status 1 as soon as the port reports itself closed.
 */
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "Commands.h"
#include "platform/Exception.h"
#include "scale/nvkTerazi.h"
#include "settings/vlTools.h"

namespace {

void say(const QString& text) {
    std::fprintf(stderr, "velora-scale: %s\n", qPrintable(text));
}

}  // namespace

int monitorCommand(const QStringList& args) {
    if (args.size() > 1) {
        say("usage: velora-scale monitor [SETTINGS]");
        return 2;
    }
    // With no argument, Velora.Dat in BaseDir() is read, the same settings file the terminal uses.
    const QString settingsFile = args.isEmpty() ? BaseDir() + "Velora.Dat" : args[0];
    TIniReaderWriter settings(settingsFile);
    TNVKTerazi terazi;
    ConfigureTerazi(terazi, settings);
    const QString script = settings.ReadString("TERAZI", "SCRIPTFILENAME", "");
    // Only warnings: the port is still opened, so the technician can watch what the device sends
    // even without a usable script.
    if (!QFileInfo(script).isFile())
        say(QString("no scale script at \"%1\": every line will be dropped").arg(script));
    else if (terazi.script().HaveError())
        say(QString("the scale script does not compile: %1: %2")
                .arg(terazi.script().ErrorPos(), terazi.script().ErrorMessage()));
    terazi.OnKGChanged = [](double kg) {
        // %.15g prints up to fifteen significant digits, and the flush lets a program reading
        // through a pipe see each change at once.
        std::printf("%.15g\n", kg);
        std::fflush(stdout);
    };
    try {
        terazi.Open();
    } catch (const velora::Exception& e) {
        say(QString("%1 (port %2)").arg(e.message(), terazi.comSettings().port));
        return 1;
    }
    QTimer watch;  // the port closes itself when the device goes away
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (terazi.isOpen()) return;
        say(QString("the port %1 stopped working").arg(terazi.comSettings().port));
        QCoreApplication::exit(1);
    });
    watch.start(250);
    // The event loop only returns through the exit(1) of the watch timer, or through whatever else
    // ends the process.
    return QCoreApplication::exec();
}
