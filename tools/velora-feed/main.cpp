// velora-feed: the back office's side of the catalogue feed.
#include <QGuiApplication>
#include <cstdio>

#include "Commands.h"

// Dispatches on the first argument to the send or make command and returns that command's exit
// status.
int main(int argc, char* argv[]) {
    // Pictures are drawn off screen; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The program name is dropped and the first word becomes the command; the remaining arguments
    // go to that command.
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == "send") return sendCommand(args);
    if (command == "make") return makeCommand(args);
    // A missing or unknown command prints both usages and exits with status 2.
    std::fputs(
        "usage: velora-feed send HOST PORT FILE\n"
        "       velora-feed make --stock N --units N --barcodes N [--pictures [--pictures-every "
        "N]]\n"
        "                        [--bom]\n"
        "  send  sends FILE as one catalogue message and checks the terminal's receipt\n"
        "  make  writes a synthetic catalogue message to standard output in the 8-bit code\n"
        "        page (UTF-8 with a byte-order mark with --bom); --pictures gives one stock\n"
        "        row in ten (or in N) a picture\n",
        stderr);
    return 2;
}
