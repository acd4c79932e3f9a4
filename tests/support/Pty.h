#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal standing in for a serial cable: the program opens path(), the test writes
// what the scale would send to the master side.
class Pty {
public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const QString& path() const { return path_; }
    void write(const QByteArray& bytes);
    // Writes what the line takes within timeoutMs, so that a flood stops when nobody reads.
    bool writeWithin(const QByteArray& bytes, int timeoutMs);
    // Reads what the program sent, waiting up to timeoutMs for the first byte.
    QByteArray read(int timeoutMs);
    // Unplugs the cable: the program's side sees the device fail.
    void hangUp();

private:
    int master_ = -1;
    int holder_ = -1;  // keeps the slave side alive between the program's opens
    QString path_;
};
