#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "platform/serial/ComPort.h"

// A new weight, in kilograms.
using TOnKGChanged = std::function<void(double KG)>;
// A received line before it is parsed; the subscriber may replace it.
using TOnReadString = std::function<void(QString& S)>;

// The serial scale reader: turns each batch of characters from the scale into one line, hands
// it to the parser FindKG and keeps the weight; every change is told to OnKGChanged.
//
// Threads: the owner creates, configures, opens and closes the reader. The batches, the
// parser and both events run on the port's own thread; a subscriber that touches the user
// interface must hand the value over without waiting for it, since close() waits for that thread.
class TTerazi {
public:
    TTerazi();
    virtual ~TTerazi();
    TTerazi(const TTerazi&) = delete;
    TTerazi& operator=(const TTerazi&) = delete;

    // Line settings by the shop's numbers; a value outside the table keeps the setting, except
    // StopBit, where anything but 1 and 2 means one and a half.
    void setComData(const QString& Port, int Baud, int DataBit, int StopBit, int ParityBit,
                    int flowBit);
    // Throws "Unable to open com port (Error: N)" when the port cannot be opened.
    void Open();
    // Stops for good whatever runs (FClosed), then closes the port and waits for its thread.
    void close();

    // The parser of one line; this one takes every line for 0.
    virtual void FindKG(const QString& Str);
    // The only way the weight changes: -99999 (no weight) and the current weight change nothing.
    void setKG(double R);
    double KG() const { return FKG.load(std::memory_order_relaxed); }
    // False before Open, after close, and once an unplugged device has closed the port.
    bool isOpen() const { return FComPort->isOpen(); }

    TOnKGChanged OnKGChanged;
    TOnReadString OnReadString;
    // Set by close and never cleared; read by the port's thread between its pauses.
    std::atomic<bool> FClosed{false};

    const velora::serial::Settings& comSettings() const { return FComPort->settings; }

protected:
    // Handles one batch: Count bytes waiting. Runs on the port's thread.
    void ComPortRxChar(int Count);
    // close() calls this to stop a parser that may be running; Open() to let it run again.
    virtual void setParserStopped(bool /*stopped*/) {}

private:
    QString FReadString;              // the port's thread only
    std::atomic<double> FKG{-10000};  // written on the port's thread, read anywhere
    std::unique_ptr<velora::serial::ComPort> FComPort;
};
