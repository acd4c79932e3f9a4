// velora-scale: the technician's tool for the scale link.
#include <QCoreApplication>
#include <cstdio>

#include "Commands.h"

namespace {

const char* const kUsage =
    "usage: velora-scale test SCRIPT [FILE]\n"
    "  test      run the scale script's KGBUL over each line of FILE (or standard input),\n"
    "            as the terminal does, and print the weight or the error of each line\n";

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == "test") return testCommand(args);
    std::fputs(kUsage, stderr);
    return 2;
}
