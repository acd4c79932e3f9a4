/*
 * Sends one file as a catalogue message over TCP and checks the terminal's receipt. The message is
 * the line SENDDATA, then the payload length as eight big-endian bytes, then the payload. The
 * reply is eight big-endian bytes giving the count the terminal received. The count is printed,
 * and the command succeeds only if it equals the payload size. Usage errors give status 2, other
 * failures 1.
 */
#include <QFile>
#include <QTcpSocket>
#include <QtEndian>
#include <cstdio>

#include "Commands.h"

namespace {

int fail(const QString& text) {
    std::fprintf(stderr, "velora-feed: %s\n", qPrintable(text));
    return 1;
}

}  // namespace

int sendCommand(const QStringList& args) {
    if (args.size() != 3) {
        std::fputs("usage: velora-feed send HOST PORT FILE\n", stderr);
        return 2;
    }
    QFile file(args[2]);
    if (!file.open(QIODevice::ReadOnly)) return fail(QString("cannot read %1: %2").arg(args[2], file.errorString()));
    const QByteArray payload = file.readAll();
    QTcpSocket socket;
    socket.connectToHost(args[0], quint16(args[1].toUInt()));
    if (!socket.waitForConnected(10000))
        return fail(QString("cannot reach %1 port %2: %3").arg(args[0], args[1], socket.errorString()));
    char length[8];
    // A payload of 1000 bytes gives the bytes 00 00 00 00 00 00 03 E8.
    qToBigEndian<qint64>(payload.size(), length);
    socket.write("SENDDATA\r\n");
    socket.write(length, 8);
    socket.write(payload);
    // Each wait may return after only part of the message is sent, so the loop runs until nothing
    // is left queued.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(60000)) return fail("the terminal stopped taking the message: " + socket.errorString());
    QByteArray receipt;
    while (receipt.size() < 8) {
        if (!socket.waitForReadyRead(120000))
            return fail("the terminal closed the connection before its receipt: " + socket.errorString());
        // A read may return fewer than eight bytes, so the receipt is gathered piece by piece.
        // Only the missing count is read, so nothing past the receipt is consumed.
        receipt += socket.read(8 - receipt.size());
    }
    const qint64 received = qFromBigEndian<qint64>(receipt.constData());
    std::printf("%lld\n", static_cast<long long>(received));
    // The count is printed before this check, so a mismatch still shows what arrived.
    if (received != payload.size())
        return fail(QString("the terminal received %1 bytes of %2").arg(received).arg(payload.size()));
    return 0;
}
