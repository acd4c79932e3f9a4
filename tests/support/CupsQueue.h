/*
 * Starts a private cupsd in a temporary folder, listening only on a socket there, and adds one
 * queue named kPrinter that uses the cups-pdf backend, so a test can send a real print job. The
 * constructor works in a fixed order: check both binaries, write the two config files, start the
 * daemon, wait for its socket, then run lpadmin through environment() so it talks to this daemon.
 * Any step that fails stops the constructor and leaves its reason in problem_, so callers check
 * problem() before printing. The destructor kills the daemon.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

// A private CUPS daemon with one PDF printer (Debian's cups-pdf), for a real print job. Programs
// reach it through environment(); what it prints lands as a PDF in outputFolder().
class CupsQueue {
public:
    static constexpr const char* kPrinter = "VeloraPDF";

    CupsQueue() {
        const QString cupsd = "/usr/sbin/cupsd";
        // Without either binary the constructor returns with problem_ set, and no folder content
        // is written and no daemon is started.
        if (!QFile::exists(cupsd) || !QFile::exists("/usr/lib/cups/backend/cups-pdf")) {
            problem_ = "cupsd or the cups-pdf backend is not installed";
            return;
        }
        const QString root = dir_.path();
        for (const char* sub : {"spool", "cache", "state"}) QDir(root).mkpath(sub);
        socket_ = root + "/cups.sock";
        // Listening on a socket path instead of a port keeps this daemon apart from any system
        // cupsd. The open Location blocks let any client reach the root and admin paths, which
        // lpadmin needs.
        write("cupsd.conf",
              "Listen " + socket_ +
                  "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n");
        // Points every directory cupsd reads or writes at the temporary folder, so the daemon
        // needs no system paths of its own.
        write("cups-files.conf", "ServerRoot " + root + "\nRequestRoot " + root +
                                     "/spool\nCacheDir " + root + "/cache\nStateDir " + root +
                                     "/state\nTempDir " + root + "/spool\nErrorLog " + root +
                                     "/error_log\nSystemGroup root\n");
        // -f keeps cupsd in the foreground, so daemon_ owns the process and the destructor can
        // kill it.
        daemon_.start(cupsd, {"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
        // Waits up to 100 × 50 ms = 5 s for the socket file to appear.
        for (int i = 0; i < 100 && !QFile::exists(socket_); ++i) QThread::msleep(50);
        if (!QFile::exists(socket_)) {
            problem_ = "cupsd did not start: " + QString::fromUtf8(daemon_.readAllStandardError());
            return;
        }
        QProcess admin;
        // lpadmin must reach this daemon and not the system one, hence CUPS_SERVER from
        // environment().
        admin.setProcessEnvironment(environment());
        admin.start("lpadmin", {"-p", kPrinter, "-v", "cups-pdf:/", "-P",
                                "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd", "-E"});
        // A run longer than 30 s and a non-zero exit both count as failure.
        if (!admin.waitForFinished(30000) || admin.exitCode() != 0)
            problem_ = "lpadmin could not add the PDF printer: " +
                       QString::fromUtf8(admin.readAllStandardError());
    }
    ~CupsQueue() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    // Empty when the queue is ready; otherwise why it is not.
    const QString& problem() const { return problem_; }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CUPS_SERVER", socket_);
        return env;
    }
    // cups-pdf writes into the PDF folder of the user who printed.
    static QString outputFolder() { return QDir::homePath() + "/PDF"; }

private:
    QTemporaryDir dir_;
    QString socket_, problem_;
    QProcess daemon_;

    void write(const char* name, const QString& text) {
        QFile f(dir_.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
    }
};
