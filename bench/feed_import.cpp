// The catalogue import end to end (send over loopback TCP to OnFinish) of 50,000 stock rows (one
// in ten with a 20 kB picture), 50,000 units and 100,000 barcodes, against the same deletes and
// inserts executed from ready parameter values (no TCP, no JSON) in one transaction per table on
// the same engine, in one run. Prints rows per second of both and the peak memory.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "Catalogue.h"
#include "feed/JsonTable.h"
#include "feed/teraziReader.h"
#include "localdb/DM.h"
#include "settings/vlTools.h"

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Acts as the client. It sends a SENDDATA line, then the payload length as 8 big-endian bytes,
// then the payload, and waits for the 8-byte receipt before it closes.
void send(quint16 port, const QByteArray& payload) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::abort();
    char length[8];
    qToBigEndian<qint64>(payload.size(), length);
    const QByteArray bytes = "SENDDATA\r\n" + QByteArray(length, 8) + payload;
    for (qsizetype done = 0; done < bytes.size();)
        done += ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), 0);
    char receipt[8];
    ::recv(fd, receipt, 8, MSG_WAITALL);
    ::close(fd);
}

// The baseline: the same statements from ready values, one transaction per table.
void baseline(TDataMod& dm, const TDataSet& stok, const TDataSet& birim, const TDataSet& barkod) {
    QSqlDatabase db = dm.conn();
    // For each table, the deletes run one by one by key, the insert values are gathered column by
    // column, and then every row goes in through one execBatch before the commit.
    auto table = [&](const TDataSet& ds, const QString& del, const QString& insert, int keyColumn,
                     QList<int> columns) {
        db.transaction();
        QSqlQuery d(db), ins(db);
        d.prepare(del);
        ins.prepare(insert);
        QVector<QVariantList> values(columns.size());
        for (const QVariantList& row : ds.Rows) {
            d.bindValue(0, row[keyColumn]);
            d.exec();
            // A null cell of a blob column is bound as an empty byte array; every other null stays
            // null.
            for (int i = 0; i < columns.size(); ++i)
                values[i].append(row[columns[i]].isNull() && ds.Fields[columns[i]].type == ftBlob
                                     ? QVariant(QByteArray("", 0))
                                     : row[columns[i]]);
        }
        for (int i = 0; i < columns.size(); ++i) ins.bindValue(i, values[i]);
        ins.execBatch();
        db.commit();
    };
    table(stok, "DELETE FROM TBLSTOKLAR WHERE ID = ?",
          "INSERT INTO TBLSTOKLAR(ID, STOKKODU, CINSI, GRUPKODU, OK1, OK2, OK3, OK4, OK5, SATKDV, "
          "ALKDV, SATISFIYATI, "
          "ALISFIYATI, RESIM) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    // For units, the delete key is row column 2, which is the same value the insert binds to
    // STOKID.
    table(birim, "DELETE FROM TBLBIRIMLER WHERE STOKID = ?",
          "INSERT INTO TBLBIRIMLER(ID, STOKID, BIRIMADI) VALUES(?, ?, ?)", 2, {1, 2, 3});
    table(barkod, "DELETE FROM TBLBARKOD WHERE BARKOD = ?",
          "INSERT INTO TBLBARKOD(STOKID, BIRIMID, BARKOD) VALUES(?, ?, ?)", 3, {1, 2, 3});
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    ScopedBaseDir base(dir.path());
    // An optional first argument divides every row count; for example, 10 gives 5,000 stock rows,
    // 5,000 units and 10,000 barcodes.
    const int scale = argc > 1 ? atoi(argv[1]) : 1;
    // The catalogue is prefixed with the three-byte UTF-8 byte order mark, which the baseline
    // parse skips.
    const QByteArray message =
        "\xEF\xBB\xBF" + makeCatalogue({50000 / scale, 50000 / scale, 100000 / scale, true});
    // The sum is divided as integers before it becomes a double; a scale of 3 gives 66,666 rows.
    const double kRows = (50000 + 50000 + 100000) / scale;

    double baselineSeconds = 0;
    {
        TDataMod dm;
        dm.ConnectToDB(dir.filePath("baseline.fdb"));
        rapidjson::Document doc;
        // kParseNumbersAsStringsFlag keeps each number's literal as a string, which is the form
        // the staging conversion reads.
        doc.Parse<rapidjson::kParseNumbersAsStringsFlag>(message.constData() + 3,
                                                         size_t(message.size() - 3));
        TDataSet stok, birim, barkod;
        // Parsing and conversion happen before the clock starts, so the baseline times only the
        // database work.
        TVLTeraziReader::ConvertMessage(doc, stok, birim, barkod);
        const auto start = Clock::now();
        baseline(dm, stok, birim, barkod);
        baselineSeconds = since(start);
    }

    // The import writes to its own file, so it never meets the baseline's rows.
    TDataMod dm;
    dm.ConnectToDB(dir.filePath("VELORAS.FDB"));
    TVLTeraziReader reader(dm);
    std::atomic<bool> finished{false};
    reader.OnFinish = [&](void*) { finished = true; };
    std::atomic<bool> ended{false};

    // Port 0 lets the system pick a free port, which the client thread reads back through port().
    reader.Start(0);
    const auto start = Clock::now();
    std::thread client([&] {
        send(reader.port(), message);
        ended = true;
    });
    while (!finished) {
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
        // The timer stops at OnFinish, not at the receipt, because the import can still be running
        // after the client has its receipt; until then, the loop keeps pumping events with short
        // sleeps.
        if (ended && !finished) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double importSeconds = since(start);
    client.join();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("message: %.1f MB\n", message.size() / 1e6);
    std::printf("baseline (ready values)   %9.0f rows/s  (%.2f s)\n", kRows / baselineSeconds,
                baselineSeconds);
    std::printf("import (send to OnFinish) %9.0f rows/s  (%.2f s)\n", kRows / importSeconds,
                importSeconds);
    // This is baseline time over import time, which equals the ratio of the two rates; for
    // example, 4 s over 5 s prints 0.80.
    std::printf("import / baseline         %9.2f  (goal: at least 0.8)\n",
                baselineSeconds / importSeconds);
    // On Linux, ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes.
    std::printf("peak memory               %9.0f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
