#include "platform/serial/ComPort.h"

#include <QRegularExpression>
#include <QSerialPort>
#include <QThread>
#include <cerrno>

#include "platform/Exception.h"

namespace velora::serial {

// Owns the QSerialPort on the port's thread; every port call happens there.
class ComPort::Worker : public QObject {
public:
    explicit Worker(ComPort& owner) : owner_(owner) {}

    // The system's error number of a failed open, or 0.
    int openPort() {
        port_ = new QSerialPort(this);
        port_->setPortName(devicePath(owner_.settings.port));
        port_->setReadBufferSize(owner_.settings.bufferSize);
        errno = 0;
        if (!port_->open(QIODevice::ReadWrite) || !configure()) {
            const int error = errno ? errno : fallbackError(port_->error());
            port_->close();
            delete port_;
            port_ = nullptr;
            return error;
        }
        port_->setDataTerminalReady(false);
        if (port_->flowControl() != QSerialPort::HardwareControl) port_->setRequestToSend(false);
        port_->clearError();
        QObject::connect(port_, &QSerialPort::readyRead, this, [this] { received(); });
        QObject::connect(port_, &QSerialPort::errorOccurred, this,
                         [this](QSerialPort::SerialPortError e) {
                             // An unplugged device keeps failing: close it so that the thread stays
                             // quiet.
                             if (e == QSerialPort::ResourceError) closePort();
                         });
        owner_.open_.store(true);
        return 0;
    }

    void closePort() {
        owner_.open_.store(false);
        QSerialPort* port = std::exchange(port_, nullptr);
        if (!port) return;
        port->disconnect(this);  // a failing device must not call back into here while it closes
        port->clear();
        port->close();
        port->deleteLater();
    }

    QByteArray read(int count) { return port_ ? port_->read(count) : QByteArray(); }

private:
    ComPort& owner_;
    QSerialPort* port_ = nullptr;

    bool configure() {
        const Settings& s = owner_.settings;
        bool ok = port_->setBaudRate(s.baudRate) &&
                  port_->setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits)) &&
                  port_->setStopBits(s.stopBits == StopBits::One   ? QSerialPort::OneStop
                                     : s.stopBits == StopBits::Two ? QSerialPort::TwoStop
                                                                   : QSerialPort::OneAndHalfStop) &&
                  port_->setParity(parity(s.parity));
        if (ok && s.flow != FlowControl::Custom)
            ok = port_->setFlowControl(
                s.flow == FlowControl::Hardware   ? QSerialPort::HardwareControl
                : s.flow == FlowControl::Software ? QSerialPort::SoftwareControl
                                                  : QSerialPort::NoFlowControl);
        if (!ok && errno == 0) errno = EINVAL;  // a line setting this port cannot take
        return ok;
    }

    static QSerialPort::Parity parity(Parity p) {
        switch (p) {
            case Parity::Odd:
                return QSerialPort::OddParity;
            case Parity::Even:
                return QSerialPort::EvenParity;
            case Parity::Mark:
                return QSerialPort::MarkParity;
            case Parity::Space:
                return QSerialPort::SpaceParity;
            default:
                return QSerialPort::NoParity;
        }
    }

    static int fallbackError(QSerialPort::SerialPortError e) {
        switch (e) {
            case QSerialPort::DeviceNotFoundError:
                return ENOENT;
            case QSerialPort::PermissionError:
                return EACCES;
            case QSerialPort::OpenError:
                return EBUSY;
            case QSerialPort::UnsupportedOperationError:
                return EINVAL;
            default:
                return EIO;
        }
    }

    void received() {
        if (!port_ || !owner_.attached_.load() || !owner_.onRxChar) return;
        owner_.onRxChar(static_cast<int>(port_->bytesAvailable()));
    }
};

ComPort::ComPort() = default;

ComPort::~ComPort() {
    close();
}

QString ComPort::devicePath(const QString& name) {
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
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
    QObject::connect(thread_.get(), &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
    int error = 0;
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
        worker_->closePort();
        return;
    }
    QMetaObject::invokeMethod(
        worker_, [this] { worker_->closePort(); }, Qt::BlockingQueuedConnection);
    stopThread();
}

void ComPort::stopThread() {
    thread_->quit();
    thread_->wait();
    thread_.reset();
    worker_ = nullptr;
}

QByteArray ComPort::read(int count) {
    return worker_ ? worker_->read(count) : QByteArray();
}

}  // namespace velora::serial
