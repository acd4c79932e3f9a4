/*
 * Runs a scale script's KGBUL function over each input line, as the terminal would on each line
 * from the scale, and prints one result per line: the returned number, or an error with its script
 * position. The script is loaded once. A missing file or a compile error ends the command with
 * status 1. A script without KGBUL only draws a warning. Input comes from the named file or from
 * standard input, and each result is flushed so the output can be watched live.
 */
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "Commands.h"
#include "scale/nvkTerazi.h"

namespace {

void printError(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// The line as the serial link delivers it: one character per byte, without its line end.
QString lineText(QByteArray bytes) {
    // Strips one trailing LF and then one CR, so "12.5\r\n" and "12.5\n" both reach the script as
    // "12.5".
    if (bytes.endsWith('\n')) bytes.chop(1);
    if (bytes.endsWith('\r')) bytes.chop(1);
    return QString::fromLatin1(bytes);
}

QString outcome(TNVKTeraziScript& host, const QString& line) {
    try {
        // Converted as the scale link converts it: Unassigned is 0, Null cannot be converted.
        return QString::asprintf("%.15g", host.call("KGBUL", {Value(line)}).toDouble());
    } catch (const velora::script::ScriptError& e) {
        // The position prefix is added only when the error carries a nonzero line.
        return "error: " + (e.pos().line ? e.pos().text() + ": " : QString()) + e.message();
    } catch (const velora::Exception& e) {
        return "error: " + e.message();
    }
}

}  // namespace

int testCommand(const QStringList& args) {
    if (args.isEmpty() || args.size() > 2) {
        printError("usage: velora-scale test SCRIPT [FILE]");
        return 2;
    }
    const QString script = args[0];
    if (!QFileInfo(script).isFile()) {
        printError(QString("velora-scale: there is no script file %1").arg(script));
        return 1;
    }
    TNVKTeraziScript host;
    host.LoadFromFile(script);
    if (host.HaveError()) {
        printError(host.ErrorPos() + ": " + host.ErrorMessage());
        return 1;
    }
    if (!host.Script().hasFunction("KGBUL"))
        printError(QString("velora-scale: warning: %1 declares no function KGBUL, so the terminal "
                           "would show no weight")
                       .arg(script));
    QFile input;
    // With a second argument the named file is opened; otherwise standard input is wrapped.
    const bool opened = args.size() == 2
                            ? (input.setFileName(args[1]), input.open(QIODevice::ReadOnly))
                            : input.open(stdin, QIODevice::ReadOnly);
    if (!opened) {
        printError(
            QString("velora-scale: cannot read %1: %2").arg(args.value(1), input.errorString()));
        return 1;
    }
    // readLine returns empty bytes only at the end of input, because each read line keeps its line
    // end. A script error on a line is printed as that line's result, and the command still ends
    // with status 0.
    for (QByteArray raw = input.readLine(); !raw.isEmpty(); raw = input.readLine()) {
        std::printf("%s\n", qPrintable(outcome(host, lineText(raw))));
        std::fflush(stdout);
    }
    return 0;
}
