// velora-scale: the technician's tool for the scale link.
#include <QCoreApplication>
#include <cstdio>

#include "Commands.h"

namespace {

// Printed to standard error for an empty or unknown command word.
const char* const kUsage =
    "usage: velora-scale test SCRIPT [FILE]\n"
    "       velora-scale simulate --format NAME [--every MS]\n"
    "       velora-scale monitor [SETTINGS]\n"
    "  test      run the scale script's KGBUL over each line of FILE (or standard input),\n"
    "            as the terminal does, and print the weight or the error of each line\n"
    "  simulate  act as a scale on a pseudo-terminal: print its path, then send each weight\n"
    "            read from standard input (\"1.250\" or \"1.250 unstable\") in the format NAME\n"
    "            (streaming, mt-sics, toledo-8217, cas, dibal), repeated every MS ms (200; 0: "
    "once)\n"
    "  monitor   open the scale of a settings file (default: the one beside the program) as\n"
    "            the terminal does and print every weight change\n";

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The first argument is the program itself; the rest are the command word and its arguments.
    QStringList args = app.arguments().mid(1);
    // takeFirst removes the command word, so each command receives only its own arguments.
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == "test") return testCommand(args);
    if (command == "simulate") return simulateCommand(args);
    if (command == "monitor") return monitorCommand(args);
    // A missing or unknown command returns status 2, the same status the commands use for their
    // own usage errors.
    std::fputs(kUsage, stderr);
    return 2;
}
