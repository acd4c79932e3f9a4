/*
 * Opens a pseudo-terminal pair, puts the slave side in raw mode and moves bytes through the master
 * side, with optional timeouts. hangUp closes both ends, so the program on the slave side sees its
 * device fail.
 */
#include "support/Pty.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

Pty::Pty() {
    master_ =
        posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);  // not inherited by tools the test starts
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    path_ = QString::fromLocal8Bit(ptsname(master_));
    // Holding the slave open keeps the pair alive while the program closes and reopens path(), and
    // gives a descriptor on which raw mode can be set.
    holder_ = ::open(path_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    tcgetattr(holder_, &raw);
    cfmakeraw(&raw);  // bytes pass as they are: no CR to LF, no echo
    tcsetattr(holder_, TCSANOW, &raw);
}

Pty::~Pty() {
    if (holder_ >= 0) ::close(holder_);
    if (master_ >= 0) ::close(master_);
}

void Pty::write(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        // A failed write stops this method and fails the test.
        ASSERT_GT(n, 0);
        done += n;
    }
}

bool Pty::writeWithin(const QByteArray& bytes, int timeoutMs) {
    pollfd p{master_, POLLOUT, 0};
    // Returns false when the line takes nothing within timeoutMs, so a flooding writer gives up
    // instead of blocking.
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    return ::write(master_, bytes.constData(), size_t(bytes.size())) > 0;
}

QByteArray Pty::read(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return {};
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
}

void Pty::hangUp() {
    ::close(holder_);
    ::close(master_);
    // Marks both ends closed, so the destructor does not close them a second time.
    holder_ = master_ = -1;
}
