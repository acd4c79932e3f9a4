#include "feed/dataRead.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtEndian>
#include <chrono>

#include "platform/Exception.h"

namespace {

// The peer went away, or the connection must end: the handling of this connection stops.
struct ConnectionEnded {};

}  // namespace

class TVLDataReader::Connection {
public:
    explicit Connection(int fd) : fd_(fd) {}

    // Up to LF, decoded as 7-bit ASCII ("?" for other bytes), without the LF and a CR before it.
    QString readLine() {
        QByteArray line;
        for (;;) {
            const char c = readByte();
            if (c == '\n') break;
            if (line.size() >= kMaxLine)
                throw velora::Exception(QStringLiteral("Max line length exceeded."));
            line.append(c);
        }
        if (line.endsWith('\r')) line.chop(1);
        QString text(line.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < line.size(); ++i)
            text[i] = static_cast<unsigned char>(line[i]) < 128 ? QChar(line[i]) : QChar('?');
        return text;
    }

    qint64 readInt64() {
        char bytes[8];
        readExactly(bytes, 8);
        return qFromBigEndian<qint64>(bytes);
    }

    // n bytes into out, as they arrive: nothing is reserved for an announced length up front.
    void read(QByteArray& out, qint64 n) {
        char chunk[65536];
        while (n > 0) {
            const qint64 want = std::min<qint64>(n, sizeof chunk);
            readExactly(chunk, want);
            out.append(chunk, want);
            n -= want;
        }
    }

    void writeInt64(qint64 v) {
        char bytes[8];
        qToBigEndian(v, bytes);
        for (qsizetype sent = 0; sent < 8;) {
            const ssize_t n = ::send(fd_, bytes + sent, size_t(8 - sent), MSG_NOSIGNAL);
            if (n <= 0) throw ConnectionEnded{};
            sent += n;
        }
    }

private:
    int fd_;
    char buffer_[4096];
    qsizetype have_ = 0, at_ = 0;

    void fill() {
        ssize_t n;
        do n = ::recv(fd_, buffer_, sizeof buffer_, 0);
        while (n < 0 && errno == EINTR);
        if (n <= 0) throw ConnectionEnded{};
        have_ = n;
        at_ = 0;
    }
    char readByte() {
        if (at_ == have_) fill();
        return buffer_[at_++];
    }
    void readExactly(char* out, qint64 n) {
        while (n > 0) {
            if (at_ == have_) fill();
            const qint64 take = std::min<qint64>(n, have_ - at_);
            memcpy(out, buffer_ + at_, size_t(take));
            at_ += take;
            out += take;
            n -= take;
        }
    }
};

// Hands every accepted socket to the reader, which gives it a thread.
class TVLDataReader::Server : public QTcpServer {
public:
    explicit Server(TVLDataReader& reader) : reader_(reader) {}

protected:
    void incomingConnection(qintptr socket) override { reader_.accept(socket); }

private:
    TVLDataReader& reader_;
};

TVLDataReader::TVLDataReader() : FTCPServer(std::make_unique<Server>(*this)) {}

TVLDataReader::~TVLDataReader() {
    stop();
}

void TVLDataReader::stop() {
    stopping_ = true;
    FTCPServer->close();
    {
        QMutexLocker lock(&mutex_);
        for (Live& live : connections_) ::shutdown(live.socket, SHUT_RDWR);  // wakes blocked reads
    }
    // A connection still importing gives up at its next step (stopping()) before the reader goes.
    for (Live& live : connections_)
        if (live.thread.joinable()) live.thread.join();
    connections_.clear();
}

void TVLDataReader::Start(int P) {
    FTCPServer->close();
    FTCPServer->setListenBacklogSize(15);
    if (!FTCPServer->listen(QHostAddress::AnyIPv4, quint16(P)))
        throw velora::Exception(QStringLiteral("Could not bind socket on port %1: %2")
                                    .arg(P)
                                    .arg(FTCPServer->errorString()));
}

quint16 TVLDataReader::port() const {
    return FTCPServer->serverPort();
}

void TVLDataReader::accept(qintptr socket) {
    const int fd = int(socket);
    ::fcntl(fd, F_SETFL,
            ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // this connection's thread blocks on it
    reap();
    QMutexLocker lock(&mutex_);
    Live& live = connections_.emplace_back();
    live.socket = fd;
    live.thread = std::thread([this, &live] { serve(live); });
}

void TVLDataReader::serveSocket(int socket) {
    Connection connection(socket);
    try {
        for (;;) ExecuteSocket(connection);
    } catch (...) {
        // Whatever ends a connection ends only that one: nothing is shown, the listener goes on.
    }
}

void TVLDataReader::serve(Live& live) {
    serveSocket(live.socket);
    QMutexLocker lock(&mutex_);
    ::close(live.socket);
    live.socket = -1;
    live.done = true;
}

// Joins the threads of connections that have ended.
void TVLDataReader::reap() {
    QMutexLocker lock(&mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (!it->done) {
            ++it;
            continue;
        }
        it->thread.join();
        it = connections_.erase(it);
    }
}

void TVLDataReader::ExecuteSocket(Connection& AContext) {
    const QString line = AContext.readLine();
    static const QString kCommand = QStringLiteral("SENDDATA");
    if (line.size() != kCommand.size()) return;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        const QChar upper = c >= 'a' && c <= 'z' ? QChar(c.unicode() - 32) : c;  // a-z only
        if (upper != kCommand[i]) return;
    }
    readData(AContext);
}

void TVLDataReader::readData(Connection& AContext) {
    if (onReadStream) onReadStream(this);
    QByteArray stream;
    if (ReadStream(stream, AContext)) processStream(stream);
}

bool TVLDataReader::ReadStream(QByteArray& oStream, Connection& AContext) {
    const qint64 n = AContext.readInt64();
    if (n <= 0) return false;
    if (n > kMaxPayload) throw ConnectionEnded{};
    AContext.read(oStream, n);
    AContext.writeInt64(oStream.size());
    return oStream.size() == n;
}

void TVLDataReader::processStream(const QByteArray&) {}
