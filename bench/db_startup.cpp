// Connect plus start-up check of the catalogue on a file holding 50,000 stock rows, 50,000 units
// and 100,000 barcodes, against a bare attach and detach of the same file, in one run.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "localdb/DM.h"
#include "settings/vlTools.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs f the given number of times and returns the fastest run in milliseconds; the 1e300 start
// means any real run replaces it, so a run count of 0 would return 1e300.
double best(int runs, const std::function<void()>& f) {
    double ms = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        ms = std::min(ms, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return ms;
}

void fill(TDataMod& dm) {
    dm.Execute(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 50000) DO BEGIN "
        "INSERT INTO TBLSTOKLAR (ID, STOKKODU, CINSI, GRUPKODU, SATKDV, SATISFIYATI) "
        "VALUES (:I, 'S' || :I, 'URUN ' || :I, 'G' || MOD(:I, 12), 8, 10.5); "
        "INSERT INTO TBLBIRIMLER (ID, STOKID, BIRIMADI) VALUES (:I, :I, 'KG'); "
        "INSERT INTO TBLBARKOD (BIRIMID, STOKID, BARKOD) VALUES (:I, :I, '869' || :I); "
        "INSERT INTO TBLBARKOD (BIRIMID, STOKID, BARKOD) VALUES (:I, :I, '27' || :I); "
        "I = I + 1; END END");
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ScopedBaseDir base(dir.path());
    const QString file = dir.filePath("VELORAS.FDB");
    {
        // This connection fills the file and closes at the end of the block, so neither timed loop
        // shares the file with it.
        TDataMod dm;
        dm.ConnectToDB(file);
        fill(dm);
    }
    const double bare = best(5, [&] {
        QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "bare");
        db.setDatabaseName(file);
        db.setUserName("SYSDBA");
        db.setPassword("x");
        if (!db.open()) std::abort();
        db.close();
        // Every handle to the connection is dropped before removeDatabase, as Qt expects, so the
        // same name can be added again on the next run.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("bare");
    });
    const double startup = best(5, [&] {
        TDataMod dm;
        dm.ConnectToDB(file);
    });
    std::printf("bare attach and detach          %8.1f ms\n", bare);
    std::printf("connect and start-up check      %8.1f ms\n", startup);
    // A result above 1 means the start-up check costs more than a bare attach and detach; for
    // example, 30 ms over 12 ms prints 2.5x.
    std::printf("ratio                           %8.1fx\n", startup / bare);
    return 0;
}
