#include "scale/Terazi.h"

#include <QThread>

using velora::serial::FlowControl;
using velora::serial::Parity;
using velora::serial::StopBits;

namespace {

// The last line of a batch: lines end at CR, LF or CR LF, and a break at the very end starts
// no further line. Empty when the batch holds no line.
QString lastLine(const QString& text) {
    QString last, current;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '\r' || c == '\n') {
            last = current;
            current.clear();
            any = true;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current += c;
        }
    }
    return current.isEmpty() && any ? last : current;
}

bool isBlank(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() > 32) return false;
    return true;
}

}  // namespace

TTerazi::TTerazi() : FComPort(std::make_unique<velora::serial::ComPort>()) {
    setKG(0);  // a new reader holds 0, and nobody is told
}

TTerazi::~TTerazi() {
    if (FComPort) FComPort->close();
}

void TTerazi::setComData(const QString& Port, int Baud, int DataBit, int StopBit, int ParityBit,
                         int flowBit) {
    velora::serial::Settings& s = FComPort->settings;
    s.port = Port;
    static const int kBauds[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                 19200, 38400, 56000, 57600, 115200, 128000, 256000};
    for (int b : kBauds)
        if (Baud == b) s.baudRate = b;
    if (DataBit >= 5 && DataBit <= 8) s.dataBits = DataBit;
    s.stopBits = StopBit == 1 ? StopBits::One : StopBit == 2 ? StopBits::Two : StopBits::OneAndHalf;
    if (ParityBit >= 0 && ParityBit <= 4) s.parity = static_cast<Parity>(ParityBit);
    if (flowBit >= 0 && flowBit <= 3) s.flow = static_cast<FlowControl>(flowBit);
}

void TTerazi::Open() {
    if (!FComPort || FComPort->isOpen()) return;
    FComPort->onRxChar = [this](int count) { ComPortRxChar(count); };
    setParserStopped(false);
    FComPort->open();
    FComPort->attach(true);
}

void TTerazi::close() {
    FClosed = true;
    setParserStopped(true);
    if (FComPort->isOpen()) FComPort->close();
}

void TTerazi::ComPortRxChar(int Count) {
    FComPort->attach(false);
    const QString text = QString::fromLatin1(FComPort->read(Count));  // one character per byte
    FReadString.clear();
    if (!text.isEmpty()) FReadString = lastLine(text);
    for (int pause = 0; pause < 3 && !FClosed; ++pause) QThread::msleep(1);
    FComPort->attach(true);
    try {
        if (OnReadString) OnReadString(FReadString);
        if (!isBlank(FReadString)) FindKG(FReadString);
    } catch (...) {
        // A line the parser or a subscriber cannot take is dropped; the weight stays.
    }
}

void TTerazi::FindKG(const QString&) {
    setKG(0);
    FReadString.clear();
}

void TTerazi::setKG(double R) {
    if (R == -99999) return;
    if (R == FKG.load(std::memory_order_relaxed)) return;
    FKG.store(R, std::memory_order_relaxed);
    FReadString.clear();
    if (OnKGChanged) OnKGChanged(R);
}
