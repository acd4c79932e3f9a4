/*
 * Runs a POSIX serial device on a QThread of its own through a Worker that owns the descriptor and
 * a read notifier. open() and close() hand openPort() and closePort() to that thread with blocking
 * queued calls, so the owner waits for each one to finish. The worker reports waiting bytes
 * through onRxChar on its thread, and closes the port itself when the line hangs up. open_ and
 * attached_ are atomics because both threads touch them.
 */
#include "platform/serial/ComPort.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>

#include "platform/Exception.h"
#include "platform/serial/CustomBaud.h"

namespace velora::serial {

// Owns the device on the port's thread; every device call happens there.
class ComPort::Worker : public QObject {
public:
    explicit Worker(ComPort& owner) : owner_(owner) {}

    // The system's error number of a failed open, or 0.
    int openPort() {
        const QByteArray path = QFile::encodeName(devicePath(owner_.settings.port));
        // Non-blocking so reads return at once; O_NOCTTY keeps the line from becoming the
        // process's controlling terminal.
        fd_ = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return errno;
        // One program at a time on a scale line: a second one is told the port is busy.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) return fail(EBUSY);
        if (const int error = configure()) return fail(error);
        ::tcflush(fd_, TCIOFLUSH);
        // With hardware flow the driver drives RTS itself, so only DTR is cleared.
        int lines =
            owner_.settings.flow == FlowControl::Hardware ? TIOCM_DTR : TIOCM_DTR | TIOCM_RTS;
        ::ioctl(fd_, TIOCMBIC, &lines);  // DTR and RTS inactive; a line without them ignores it
        // Parented to the worker, so it lives on the port's thread and its activations run there.
        readable_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        QObject::connect(readable_, &QSocketNotifier::activated, this, [this] { received(); });
        // Set last, so isOpen() is true only once the port is fully set up.
        owner_.open_.store(true);
        return 0;
    }

    void closePort() {
        owner_.open_.store(false);
        // The notifier goes before the descriptor it watches is closed.
        delete std::exchange(readable_, nullptr);
        if (fd_ < 0) return;
        ::tcflush(fd_, TCIOFLUSH);  // what is still pending in either direction is dropped
        ::close(std::exchange(fd_, -1));
    }

    QByteArray read(int count) {
        if (fd_ < 0 || count <= 0) return {};
        QByteArray bytes(count, Qt::Uninitialized);
        const ssize_t n = ::read(fd_, bytes.data(), size_t(count));
        // A failed non-blocking read, such as EAGAIN with nothing waiting, yields an empty array.
        bytes.resize(n > 0 ? n : 0);
        return bytes;
    }

private:
    ComPort& owner_;
    int fd_ = -1;
    QSocketNotifier* readable_ = nullptr;

    int fail(int error) {
        ::close(std::exchange(fd_, -1));
        return error;
    }

    // The line settings; an error number when the device cannot take them.
    int configure() {
        const Settings& s = owner_.settings;
        termios t{};
        if (::tcgetattr(fd_, &t) != 0) return errno;
        // Saved before cfmakeraw so that Custom can restore the port's own switches.
        const tcflag_t ownFlow = t.c_cflag & CRTSCTS,
                       ownSoftFlow = t.c_iflag & (IXON | IXOFF | IXANY);
        ::cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        // With VMIN and VTIME at zero, a read returns what is waiting, possibly nothing, without
        // blocking.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        t.c_cflag &= ~CSIZE;
        // Any other count, 9 for instance, gives 8 bits.
        t.c_cflag |= s.dataBits == 5 ? CS5 : s.dataBits == 6 ? CS6 : s.dataBits == 7 ? CS7 : CS8;
        if (s.stopBits == StopBits::OneAndHalf) return EINVAL;  // no such setting on this system
        if (s.stopBits == StopBits::Two)
            t.c_cflag |= CSTOPB;
        else
            t.c_cflag &= ~CSTOPB;
        t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
        switch (s.parity) {
            case Parity::None:
                break;
            case Parity::Odd:
                t.c_cflag |= PARENB | PARODD;
                break;
            case Parity::Even:
                t.c_cflag |= PARENB;
                break;
            case Parity::Mark:
                // CMSPAR makes the parity bit fixed: with PARODD it is always 1 (mark), without it
                // always 0 (space).
                t.c_cflag |= PARENB | CMSPAR | PARODD;
                break;
            case Parity::Space:
                t.c_cflag |= PARENB | CMSPAR;
                break;
        }
        t.c_cflag &= ~CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        switch (s.flow) {
            case FlowControl::None:
                break;
            case FlowControl::Hardware:
                t.c_cflag |= CRTSCTS;
                break;
            case FlowControl::Software:
                t.c_iflag |= IXON | IXOFF;
                break;
            case FlowControl::Custom:
                t.c_cflag |= ownFlow;
                t.c_iflag |= ownSoftFlow;
                break;
        }
        // A rate with no constant, such as 14400, gives B0. The other settings are applied first;
        // setCustomBaud then reads them back and replaces only the speed, so this order keeps
        // both.
        const speed_t speed = standardSpeed(s.baudRate);
        if (speed != B0 && (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0))
            return errno;
        if (::tcsetattr(fd_, TCSANOW, &t) != 0) return errno;
        // A false return with no errno still fails the open, reported as EINVAL.
        if (speed == B0 && !setCustomBaud(fd_, s.baudRate)) return errno ? errno : EINVAL;
        return 0;
    }

    static speed_t standardSpeed(int baud) {
        switch (baud) {
            case 110:
                return B110;
            case 300:
                return B300;
            case 600:
                return B600;
            case 1200:
                return B1200;
            case 2400:
                return B2400;
            case 4800:
                return B4800;
            case 9600:
                return B9600;
            case 19200:
                return B19200;
            case 38400:
                return B38400;
            case 57600:
                return B57600;
            case 115200:
                return B115200;
            default:
                return B0;  // set through the arbitrary-rate interface
        }
    }

    // The device is readable: bytes are waiting, or the line hung up or failed.
    void received() {
        int waiting = 0;
        if (::ioctl(fd_, FIONREAD, &waiting) != 0) waiting = 0;
        if (waiting == 0) {
            // Readable with nothing waiting: an unplugged device or a hung-up line, which
            // would otherwise wake this thread for ever.
            char probe;
            const ssize_t n = ::read(fd_, &probe, 1);
            // End of file or a hard error means the device is gone; EAGAIN and EINTR are a wake-up
            // with no data and leave the port open.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) closePort();
            return;
        }
        if (!owner_.attached_.load() || !owner_.onRxChar) return;
        // Capped at bufferSize: with 3000 bytes waiting and the default 1024, the handler hears
        // 1024 and the rest stays in the device.
        owner_.onRxChar(static_cast<int>(std::min<qint64>(waiting, owner_.settings.bufferSize)));
    }
};

ComPort::ComPort() = default;

ComPort::~ComPort() {
    close();
}

QString ComPort::devicePath(const QString& name) {
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    // COM numbers start at 1 and ttyS at 0. "com4" also matches, while "COM0" does not and becomes
    // /dev/COM0.
    if (const auto m = com.match(name); m.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    return name.startsWith('/') ? name : QStringLiteral("/dev/") + name;
}

void ComPort::open() {
    if (isOpen()) return;
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("serial port"));
    worker_ = new Worker(*this);
    worker_->moveToThread(thread_.get());
    // The worker is deleted on its own thread once the thread's event loop ends.
    QObject::connect(thread_.get(), &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
    int error = 0;
    // Blocking, so error is written before it is read and the capture by reference stays valid.
    QMetaObject::invokeMethod(
        worker_, [&] { error = worker_->openPort(); }, Qt::BlockingQueuedConnection);
    if (error) {
        stopThread();
        throw Exception(QStringLiteral("Unable to open com port (Error: %1)").arg(error));
    }
}

void ComPort::close() {
    if (!thread_) return;
    if (QThread::currentThread() ==
        thread_.get()) {  // from inside an event: it cannot wait for itself
        // The thread keeps running here; a later close() from another thread stops it.
        worker_->closePort();
        return;
    }
    QMetaObject::invokeMethod(
        worker_, [this] { worker_->closePort(); }, Qt::BlockingQueuedConnection);
    stopThread();
}

void ComPort::stopThread() {
    // wait() returns only once the thread has ended, so the QThread is never destroyed while it
    // runs.
    thread_->quit();
    thread_->wait();
    thread_.reset();
    worker_ = nullptr;
}

QByteArray ComPort::read(int count) {
    // Without a worker, before open() or after close(), there is nothing to read.
    return worker_ ? worker_->read(count) : QByteArray();
}

}  // namespace velora::serial
