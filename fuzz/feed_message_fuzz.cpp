// Feeds arbitrary bytes to a feed connection as a peer would send them: the framing, the receipt,
// the decoding, the JSON and the conversion into staging tables must end the connection or
// take the message, never crash, hang or leak. Nothing is written to a database.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "feed/teraziReader.h"

namespace {

class ConvertingReader : public TVLJSOnReader {
public:
    void processJSON(const rapidjson::Value& J) override {
        TDataSet stok, birim, barkod;
        TVLTeraziReader::ConvertMessage(J, stok, birim, barkod);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ConvertingReader reader;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 0;
    const int buffer = 1 << 20;  // the whole input and every receipt fit without blocking
    ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    if (::write(ends[0], data, size) == ssize_t(size)) {
        ::shutdown(ends[0], SHUT_WR);
        reader.serveSocket(ends[1]);
    }
    ::close(ends[0]);
    ::close(ends[1]);
    return 0;
}
