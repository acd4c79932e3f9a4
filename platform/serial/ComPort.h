#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace velora::serial {

enum class StopBits { One, OneAndHalf, Two };
enum class Parity { None, Odd, Even, Mark, Space };
// Custom leaves the port's own flow-control switches as they are.
enum class FlowControl { None, Hardware, Software, Custom };

struct Settings {
    QString port = QStringLiteral("COM1");
    int baudRate = 9600;
    int dataBits = 8;
    StopBits stopBits = StopBits::One;
    Parity parity = Parity::None;
    FlowControl flow = FlowControl::None;
    qint64 bufferSize = 1024;  // what the port holds for us before the device must wait
};

// A serial port whose received-characters event runs on a thread of its own, never on the
// owner's: open() starts that thread, close() stops it and waits for it. DTR and RTS are held
// inactive. A device that disappears closes the port; nothing reopens it.
class ComPort {
public:
    ComPort();
    ~ComPort();
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    Settings settings;  // applied by open()

    // Throws velora::Exception "Unable to open com port (Error: N)" with the system's error
    // number when the port cannot be opened (2: no such device, 13: no access, 16: busy).
    void open();
    void close();
    bool isOpen() const { return open_.load(); }

    // Called on the port's thread with the number of bytes waiting, while attached.
    std::function<void(int count)> onRxChar;
    void attach(bool attached) { attached_.store(attached); }
    // The port's thread only: up to count waiting bytes, at once.
    QByteArray read(int count);

    // The device a port name means here: "COM4" is /dev/ttyS3, "ttyUSB0" is /dev/ttyUSB0, and
    // a path stays as it is.
    static QString devicePath(const QString& name);

private:
    class Worker;
    std::unique_ptr<QThread> thread_;
    Worker* worker_ = nullptr;  // lives on thread_, deleted there when it ends
    std::atomic<bool> open_{false};
    std::atomic<bool> attached_{false};

    void stopThread();
};

}  // namespace velora::serial
