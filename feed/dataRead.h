#pragma once

#include <QByteArray>
#include <QMutex>
#include <QTcpServer>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

using TNotifyEvent = std::function<void(void* Sender)>;

// The receiving end of the catalogue feed: a TCP listener whose every connection gets a
// thread of its own, reading with blocking calls. One message on a connection is the command
// line "SENDDATA", an 8-byte big-endian length, the payload, and the 8-byte receipt it gets back
// (the number of bytes received, sent before the payload is looked at).
//
// Threads: Create, Start and the destructor run on the owner's thread; everything of a
// connection (the reading, the receipt, onReadStream and processStream) on its own thread.
class TVLDataReader {
public:
    // Payloads longer than this end their connection without a receipt.
    static constexpr qint64 kMaxPayload = qint64(512) << 20;
    static constexpr int kMaxLine = 16384;

    TVLDataReader();
    virtual ~TVLDataReader();
    TVLDataReader(const TVLDataReader&) = delete;
    TVLDataReader& operator=(const TVLDataReader&) = delete;

    // Listens on every IPv4 address at port P; throws when the port cannot be bound.
    void Start(int P);
    quint16 port() const;

    // Fired on the connection's thread for each "SENDDATA", before anything else is read.
    TNotifyEvent onReadStream;

    // The payload of a message, received whole.
    virtual void processStream(const QByteArray& M);

    // Set once the reader stops: work still running on a connection gives up at its next step.
    bool stopping() const { return stopping_.load(std::memory_order_relaxed); }

    // Serves a connected socket until its connection ends; the socket stays open.
    void serveSocket(int socket);

    // One connection, read with blocking calls on its own thread.
    class Connection;
    // One command line of a connection: "SENDDATA" runs readData, anything else is ignored.
    void ExecuteSocket(Connection& AContext);
    void readData(Connection& AContext);
    bool ReadStream(QByteArray& oStream, Connection& AContext);

protected:
    // Stops listening, closes the open connections and waits for their threads; a derived
    // reader calls it first in its destructor, while its own members still stand.
    void stop();

private:
    class Server;
    std::unique_ptr<Server> FTCPServer;
    std::atomic<bool> stopping_{false};
    QMutex mutex_;  // guards connections_: the threads and their sockets
    struct Live {
        std::thread thread;
        int socket;
        bool done = false;
    };
    std::list<Live> connections_;

    void accept(qintptr socket);
    void serve(Live& live);
    void reap();
};
