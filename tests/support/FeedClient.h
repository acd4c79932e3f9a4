#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

// A back-office client on loopback, on a thread of its own.
class Client {
public:
    explicit Client(quint16 port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    ~Client() { ::close(fd_); }

    void send(const QByteArray& bytes) {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n =
                ::send(fd_, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0) return;
            done += n;
        }
    }
    void message(const QByteArray& payload, const QByteArray& command = "SENDDATA\r\n") {
        send(command + length(payload.size()) + payload);
    }
    static QByteArray length(qint64 n) {
        char b[8];
        qToBigEndian(n, b);
        return QByteArray(b, 8);
    }
    // Up to n bytes, waiting up to timeoutMs for each; fewer when the listener closes or is silent.
    QByteArray receive(int n, int timeoutMs = 10000) {
        QByteArray got;
        while (got.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) break;
            char buf[64];
            const ssize_t r =
                ::recv(fd_, buf, size_t(std::min<qsizetype>(n - got.size(), sizeof buf)), 0);
            if (r <= 0) break;
            got.append(buf, int(r));
        }
        return got;
    }
    bool closedByListener(int timeoutMs = 10000) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char c;
        return ::recv(fd_, &c, 1, 0) == 0;
    }

private:
    int fd_ = -1;
};

// Runs a client on a thread of its own while this thread's event loop accepts its connection.
inline void WithClient(quint16 port, const std::function<void(Client&)>& body) {
    std::atomic<bool> done = false;
    std::thread t([&] {
        Client c(port);
        body(c);
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    t.join();
}
