/*
 * Acts as a scale on a pseudo-terminal so the terminal can be tested without hardware. It opens
 * the pair, prints the slave path for the terminal to use as its serial port, then turns each line
 * of standard input into the chosen format's bytes and writes them to the master side. The last
 * line sent is repeated on a timer, as a streaming scale would repeat it. Reading standard input
 * through a QSocketNotifier keeps everything on the one event-loop thread.
 */
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "Commands.h"
#include "ScaleFormats.h"

namespace {

void fail(const QString& text) {
    std::fprintf(stderr, "velora-scale: %s\n", qPrintable(text));
}

// The scale's side of a pseudo-terminal: the terminal opens slavePath() as its serial port.
struct ScaleSide {
    int master = -1;
    int slave = -1;  // held open so the device stays between the terminal's opens
    QString slavePath;

    bool open() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        // Each failing step makes open return false. The caller then reports only that no
        // pseudo-terminal could be opened.
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
        slavePath = QString::fromLocal8Bit(ptsname(master));
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
        termios raw{};
        if (slave < 0 || tcgetattr(slave, &raw) != 0) return false;
        // Raw mode makes the line discipline pass the scale's bytes unchanged; in the default mode
        // a CR on input would become LF.
        cfmakeraw(&raw);
        return tcsetattr(slave, TCSANOW, &raw) == 0;
    }

    void send(const QByteArray& line) const {
        // A failed write is reported and the simulator goes on with the next line.
        if (::write(master, line.constData(), size_t(line.size())) < 0)
            fail("the pseudo-terminal refused a line");
    }
};

}  // namespace

int simulateCommand(const QStringList& args) {
    QString format;
    int every = 200;
    // An unknown word, or a flag without a value, clears the format and ends the loop, so the
    // usage message below is printed.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--format" && i + 1 < args.size())
            format = args[++i];
        else if (args[i] == "--every" && i + 1 < args.size())
            every = args[++i].toInt();
        else
            format.clear(), i = int(args.size());
    }
    // Calling scaleLine with a trial weight checks that the format name is one scaleLine knows.
    if (format.isEmpty() || !scaleLine(format, 0, true) || every < 0) {
        fail("usage: velora-scale simulate --format NAME [--every MS]; formats: " +
             scaleFormats().join(", "));
        return 2;
    }
    ScaleSide scale;
    if (!scale.open()) {
        fail("cannot open a pseudo-terminal");
        return 1;
    }
    // The path is flushed before any weight is sent, so a script can read it and start the
    // terminal first.
    std::printf("%s\n", qPrintable(scale.slavePath));
    std::fflush(stdout);

    QByteArray current;
    QTimer repeat;
    QObject::connect(&repeat, &QTimer::timeout, [&] {
        if (!current.isEmpty()) scale.send(current);
    });
    // With --every 0 the timer never starts and each weight goes out only when its line is read.
    if (every > 0) repeat.start(every);

    // Each line of standard input is a weight in kilograms, optionally followed by "unstable".
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            input.setEnabled(false);  // no more weights: the scale keeps sending the last one
            return;
        }
        pending.append(buf, int(n));
        // Only complete lines are handled; the unfinished tail stays in pending until the next
        // read completes it.
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            // simplified() collapses runs of blanks, so "  1.250   unstable " splits into "1.250"
            // and "unstable". A blank line gives one empty word and is skipped without a message.
            const QList<QByteArray> words = pending.left(end).simplified().split(' ');
            bool ok = false;
            const double kg = words.value(0).toDouble(&ok);
            if (!ok) {
                if (!words.value(0).isEmpty())
                    fail("not a weight: " + QString::fromUtf8(pending.left(end)));
                continue;
            }
            // Any second word other than exactly "unstable" counts as stable. The format was
            // checked at start-up, so scaleLine gives a line here.
            current = *scaleLine(format, kg, words.value(1) != "unstable");
            scale.send(current);
        }
    });
    return QCoreApplication::exec();
}
