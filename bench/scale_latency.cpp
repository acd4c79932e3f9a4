// Time from a write on the scale's side of a pseudo-terminal to OnKGChanged of the scale reader
// (through the streaming example script), against a plain read() of the same pty in the same
// run: p50 and p99 over 1,000 lines each.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "scale/nvkTerazi.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 1000;

struct Pty {
    // The master end is opened in the member initialiser, so the constructor can grant it, unlock
    // it and read the slave's path.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    QByteArray path;
    Pty() {
        grantpt(master);
        unlockpt(master);
        path = ptsname(master);
    }
    ~Pty() { ::close(master); }
};

QByteArray line(int i) {
    // Line i weighs 1 + i/1000 kg, so each line carries a new weight; for example, i = 5 gives
    // ST,GS,+001.005kg.
    return QString::asprintf("ST,GS,+%07.3fkg\r\n", 1 + i * 0.001).toLatin1();
}

double percentile(std::vector<double> ms, int p) {
    std::sort(ms.begin(), ms.end());
    // Takes the element at index size * p / 100 of the sorted copy; for 1,000 samples, p50 is
    // element 500 and p99 is element 990.
    return ms[ms.size() * size_t(p) / 100];
}

void report(const char* what, const std::vector<double>& ms) {
    std::printf("%-28s p50 %7.3f ms   p99 %7.3f ms\n", what, percentile(ms, 50),
                percentile(ms, 99));
}

double since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

std::vector<double> rawRead() {
    Pty pty;
    const int slave = ::open(pty.path.constData(), O_RDWR | O_NOCTTY);
    termios raw{};
    tcgetattr(slave, &raw);
    // Raw mode makes read return the bytes as written, with no line editing or echo.
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    std::vector<double> ms;
    for (int i = 0; i < kLines; ++i) {
        const QByteArray l = line(i);
        const auto start = Clock::now();
        if (::write(pty.master, l.constData(), size_t(l.size())) < 0) std::abort();
        char buf[256];
        // Reads until every byte of the line has arrived, since one read can return only part of
        // it.
        for (qsizetype got = 0; got < l.size();) {
            const ssize_t n = ::read(slave, buf, sizeof buf);
            if (n > 0) got += n;
        }
        ms.push_back(since(start));
    }
    ::close(slave);
    return ms;
}

std::vector<double> reader() {
    Pty pty;
    TNVKTerazi terazi;
    terazi.loadScript(EXAMPLE_SCALES_DIR "/streaming.pas");
    terazi.setComData(QString::fromLatin1(pty.path), 9600, 8, 1, 0, 0);
    std::mutex mutex;  // guards changes, counted on the port thread
    std::condition_variable changed;
    int changes = 0;
    terazi.OnKGChanged = [&](double) {
        std::lock_guard lock(mutex);
        ++changes;
        changed.notify_one();
    };
    terazi.Open();
    std::vector<double> ms;
    for (int i = 0; i < kLines; ++i) {
        const QByteArray l = line(i);
        // The lock is taken and the count recorded before the write, so a callback on the port
        // thread cannot slip in between the write and the wait.
        std::unique_lock lock(mutex);
        const int before = changes;
        const auto start = Clock::now();
        if (::write(pty.master, l.constData(), size_t(l.size())) < 0) std::abort();
        changed.wait(lock, [&] { return changes != before; });
        ms.push_back(since(start));
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));  // the batch's pauses are over
    }
    terazi.close();
    return ms;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const std::vector<double> raw = rawRead();
    const std::vector<double> link = reader();
    report("plain read() of the pty", raw);
    report("write to OnKGChanged", link);
    std::printf("p99 over the raw p99: %+.3f ms (goal: at most +4 ms, 3 of them the pauses)\n",
                percentile(link, 99) - percentile(raw, 99));
    return 0;
}
