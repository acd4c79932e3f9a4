/*
 * Imports one catalogue message into the local tables. processJSON turns the message into three
 * staging tables, then update writes stocks, units and barcodes in that order, each table in its
 * own transaction. A TableUpdate describes one table: its batched insert, how a staging row yields
 * its values and its delete keys, and the texts of its progress messages. importMutex_ keeps
 * imports one at a time, each on the connection thread's own database connection, and progress
 * goes out through OnStatus and OnFinish, which status and finish read under eventsMutex_. A
 * stopping reader makes checkStopping throw Stopped, which rolls back the table being written.
 */
#include "feed/teraziReader.h"

#include <QSqlError>
#include <QSqlQuery>

#include "feed/JsonTable.h"
#include "localdb/DBTools.h"
#include "platform/Exception.h"

// How one local table takes the staged rows.
struct TVLTeraziReader::TableUpdate {
    // The insert with named placeholders, run as a batch; each placeholder is ':' followed by an
    // entry of params.
    QString insertText;
    // The placeholder names in the order slot returns its values: column i of the batch is bound
    // to ':' + params[i], so slot must give at least this many values.
    QStringList params;
    std::function<QVariantList(const TDataSet&)> slot;        // the parameter values of a row
    std::function<QString(const TDataSet&)> deleteStatement;  // empty: the row cannot be stored
    // The same delete prepared once, and its values for a row: the statement is compiled once
    // instead of once per row, with the same effect and the same record of a failure.
    QString deletePrepared;
    // Bound by position to deletePrepared's placeholders, in the order they appear there.
    std::function<QVariantList(const TDataSet&)> deleteValues;
    std::function<QString(const TDataSet&)> statusName;  // the row's part of a progress text
    // firstPrefix heads the progress text shown before the table is written, progressPrefix every
    // later one.
    QString firstPrefix, progressPrefix;
};

namespace {

QString text(const TDataSet& ds, const char* name) {
    return ds.FieldByName(name).AsString();
}
QVariant number(const TDataSet& ds, const char* name) {
    return ds.FieldByName(name).AsFloat();
}
// Narrowed to int so the key binds as an integer value.
QVariant whole(const TDataSet& ds, const char* name) {
    return int(ds.FieldByName(name).AsInteger());
}

// The staging stock table; its SATF and ALF columns are written to SATISFIYATI and ALISFIYATI.
TDataSet createStokTable() {
    return StagingTable({{"ID", ftInteger, 0},
                         {"STOKKODU", ftWideString, 50},
                         {"CINSI", ftWideString, 150},
                         {"GRUPKODU", ftWideString, 50},
                         {"OK1", ftWideString, 50},
                         {"OK2", ftWideString, 50},
                         {"OK3", ftWideString, 50},
                         {"OK4", ftWideString, 50},
                         {"OK5", ftWideString, 50},
                         {"SATKDV", ftFloat, 0},
                         {"ALKDV", ftFloat, 0},
                         {"SATF", ftFloat, 0},
                         {"ALF", ftFloat, 0},
                         {"RESIM", ftBlob, 0}});
}

TDataSet createBirimTable() {
    return StagingTable({{"ID", ftInteger, 0},
                         {"BIRIMID", ftInteger, 0},
                         {"STOKID", ftInteger, 0},
                         {"BIRIMADI", ftWideString, 10}});
}

// The barcode arrives as BARCODE and is written to the BARKOD column.
TDataSet createBarkodTable() {
    return StagingTable({{"ID", ftInteger, 0},
                         {"STOKID", ftInteger, 0},
                         {"BIRIMID", ftInteger, 0},
                         {"BARCODE", ftWideString, 20}});
}

}  // namespace

TVLTeraziReader::~TVLTeraziReader() {
    // Connection threads may be inside processJSON using dataModule_ and the mutexes; stop waits
    // for them before these members go.
    stop();
}

void TVLTeraziReader::ConvertMessage(const rapidjson::Value& J, TDataSet& stok, TDataSet& birim,
                                     TDataSet& barkod) {
    // Each output is replaced by a fresh empty table first, so whatever it held before is gone.
    stok = createStokTable();
    birim = createBirimTable();
    barkod = createBarkodTable();
    ConvertArray(J, "STOKLAR", stok);
    ConvertArray(J, "BIRIMLER", birim);
    ConvertArray(J, "BARKODLAR", barkod);
}

QByteArray TVLTeraziReader::ImageToRaw(const TField& field) {
    const QByteArray bytes = field.AsBytes();
    return bytes.isNull() ? QByteArray("", 0) : bytes;  // zero bytes, not no value
}

void TVLTeraziReader::clearEvents() {
    QMutexLocker lock(&eventsMutex_);
    OnStatus = nullptr;
    OnFinish = nullptr;
}

void TVLTeraziReader::status(const QString& text) {
    TReadStatus event;
    {
        QMutexLocker lock(&eventsMutex_);
        event = OnStatus;
    }
    // Raised outside the lock, so the handler runs without holding eventsMutex_ and clearEvents
    // waits only for the copy, not for the handler.
    if (event) event(this, text);
}

void TVLTeraziReader::finish() {
    TNotifyEvent event;
    {
        QMutexLocker lock(&eventsMutex_);
        event = OnFinish;
    }
    if (event) event(this);
}

void TVLTeraziReader::checkStopping() const {
    if (stopping()) throw Stopped{};
}

void TVLTeraziReader::processJSON(const rapidjson::Value& J) {
    // Held until processJSON returns or throws: a second message waits here for the whole import.
    QMutexLocker lock(&importMutex_);
    // Declared after the lock, so it runs first on every exit, a throw included: the thread's
    // database connection is released while importMutex_ is still held.
    struct Release {
        TBaseDataModule& dm;
        ~Release() { dm.releaseThreadConnection(); }
    } release{dataModule_};
    status(QStringLiteral("VERİ ALMA BAŞLIYOR"));
    TDataSet stok, birim, barkod;
    ConvertMessage(J, stok, birim, barkod);
    // A stop during conversion ends the import before any table is touched.
    checkStopping();

    // A stock row without an ID, or a unit without its stock, cannot be found again: skipped.
    update(stok,
           {"INSERT INTO TBLSTOKLAR(\r\n   ID, STOKKODU,  CINSI, GRUPKODU, OK1, OK2, OK3, OK4, "
            "OK5, \r\n   "
            "SATKDV, ALKDV, SATISFIYATI, ALISFIYATI, RESIM) \r\n VALUES(\r\n   :ID, :STOKKODU, "
            ":CINSI, "
            ":GRUPKODU, :OK1, :OK2, :OK3, :OK4, :OK5, \r\n   :SATKDV, :ALKDV, :SATISFIYATI, "
            ":ALISFIYATI, :RESIM) ",
            {"ID", "STOKKODU", "CINSI", "GRUPKODU", "OK1", "OK2", "OK3", "OK4", "OK5", "SATKDV",
             "ALKDV", "SATISFIYATI", "ALISFIYATI", "RESIM"},
            [](const TDataSet& ds) {
                // One value per entry of params, in the same order.
                return QVariantList{whole(ds, "ID"),     text(ds, "STOKKODU"),
                                    text(ds, "CINSI"),   text(ds, "GRUPKODU"),
                                    text(ds, "OK1"),     text(ds, "OK2"),
                                    text(ds, "OK3"),     text(ds, "OK4"),
                                    text(ds, "OK5"),     number(ds, "SATKDV"),
                                    number(ds, "ALKDV"), number(ds, "SATF"),
                                    number(ds, "ALF"),   ImageToRaw(ds.FieldByName("RESIM"))};
            },
            [](const TDataSet& ds) {
                const TField id = ds.FieldByName("ID");
                // A null ID makes the text empty, so update skips the row: it is neither deleted
                // nor inserted.
                return id.IsNull()
                           ? QString()
                           : "DELETE FROM TBLSTOKLAR WHERE ID = " + QString::number(id.AsInteger());
            },
            "DELETE FROM TBLSTOKLAR WHERE ID = :ID",
            [](const TDataSet& ds) { return QVariantList{whole(ds, "ID")}; },
            [](const TDataSet& ds) { return text(ds, "STOKKODU") + " - " + text(ds, "CINSI"); },
            QStringLiteral("STOKLAR GÜNCELLENİYOR "),
            QStringLiteral("STOKLAR GÜNCELLENİYOR ")});
    // Runs only after the stock table committed; a failure from here on leaves the new stocks in
    // place.
    update(
        birim,
        {"INSERT INTO TBLBIRIMLER(\r\n   ID, STOKID, BIRIMADI) \r\n VALUES(\r\n   :ID, :STOKID, "
         ":BIRIMADI) ",
         {"ID", "STOKID", "BIRIMADI"},
         [](const TDataSet& ds) {
             // The row's BIRIMID is stored as the unit's ID.
             return QVariantList{whole(ds, "BIRIMID"), whole(ds, "STOKID"), text(ds, "BIRIMADI")};
         },
         [](const TDataSet& ds) {
             const TField stokId = ds.FieldByName("STOKID");
             // A unit is keyed by its stock and its name; this literal text only decides the skip
             // and is what gets recorded on failure, while the executed delete binds deleteValues.
             return stokId.IsNull() ? QString()
                                    : "DELETE FROM TBLBIRIMLER WHERE  STOKID = " +
                                          QString::number(stokId.AsInteger()) + " AND " +
                                          " BIRIMADI = " + QuotedSQL(text(ds, "BIRIMADI"));
         },
         "DELETE FROM TBLBIRIMLER WHERE  STOKID = :STOKID AND  BIRIMADI = :BIRIMADI",
         [](const TDataSet& ds) {
             return QVariantList{whole(ds, "STOKID"), text(ds, "BIRIMADI")};
         },
         [](const TDataSet& ds) { return text(ds, "BIRIMADI") + " - "; },
         QStringLiteral("BİRİMLER GÜNCELLENİYOR "),
         QStringLiteral("BIRIMLER GÜNCELLENİYOR ")});
    update(barkod,
           {"INSERT INTO TBLBARKOD(\r\n   STOKID, BIRIMID, BARKOD) \r\n VALUES(\r\n   :STOKID, "
            ":BIRIMID, :BARKOD) ",
            {"STOKID", "BIRIMID", "BARKOD"},
            [](const TDataSet& ds) {
                return QVariantList{whole(ds, "STOKID"), whole(ds, "BIRIMID"), text(ds, "BARCODE")};
            },
            [](const TDataSet& ds) {
                // Never empty, so every barcode row is written.
                return "DELETE FROM TBLBARKOD WHERE  BARKOD = " + QuotedSQL(text(ds, "BARCODE"));
            },
            "DELETE FROM TBLBARKOD WHERE  BARKOD = :BARKOD",
            [](const TDataSet& ds) { return QVariantList{text(ds, "BARCODE")}; },
            [](const TDataSet& ds) { return text(ds, "BARCODE") + " - "; },
            QStringLiteral("BARKOD GÜNCELLENİYOR "),
            QStringLiteral("BARKODLAR GÜNCELLENİYOR ")});
    // Reached only when all three tables committed.
    finish();
}

// Writes one staging table into its local table inside one transaction: every storable row's
// delete runs first, row by row, then all their values are inserted in batches, and the commit
// makes both visible together. Any exception, Stopped included, rolls the table back and
// propagates.
void TVLTeraziReader::update(TDataSet& DS, const TableUpdate& table) {
    const int N = DS.RecordCount();
    auto progress = [&](const QString& prefix) {
        // R is the 1-based position of the current row, 0 past the end, so a text reads e.g. (
        // 1024 / 5000 ).
        const int R = DS.Eof() ? 0 : DS.RecNo() + 1;
        status(prefix + table.statusName(DS) + " ( " + QString::number(R) + " / " +
               QString::number(N) + " )");
    };
    DS.First();
    DS.MoveBy(N - 1);  // after the conversion the table stands on its last row
    // The first text names the last row, e.g. ( 5000 / 5000 ) for 5000 rows.
    progress(table.firstPrefix);

    // One QVariantList per placeholder, filled column by column so each can be bound as a batch.
    std::vector<QVariantList> columns(size_t(table.params.size()));
    QSqlDatabase db = dataModule_.conn();
    db.transaction();
    try {
        QSqlQuery deletion(db);
        // Prepared once for all rows; a failure to prepare raises before any row is touched.
        if (!deletion.prepare(table.deletePrepared))
            throw velora::Exception(ErrorText(deletion.lastError()));
        DS.First();
        for (int R = 1; R <= N; ++R, DS.Next()) {
            // Every 1024th row checks for a stop and reports progress: with 3000 rows, at rows
            // 1024 and 2048.
            if (R % 1024 == 0) {
                checkStopping();
                progress(table.progressPrefix);
            }
            const QString deleteStatement = table.deleteStatement(DS);
            if (deleteStatement.isEmpty()) continue;
            const QVariantList keys = table.deleteValues(DS);
            for (int i = 0; i < keys.size(); ++i) deletion.bindValue(i, keys[i]);
            // A failing delete is recorded by the data module with the literal statement, and the
            // loop goes on.
            dataModule_.ExecQuery(deletion, deleteStatement);
            const QVariantList values = table.slot(DS);
            // Only rows that had a delete get values, so the columns stay of equal length.
            for (size_t i = 0; i < columns.size(); ++i) columns[i].append(values[int(i)]);
        }
        // Back on the last row for the final progress text.
        DS.First();
        DS.MoveBy(N - 1);
        progress(table.progressPrefix);
        // All columns have the same length, so the first one counts the rows to insert.
        const qsizetype rows = columns.empty() ? 0 : columns[0].size();
        if (rows > 0) {
            QSqlQuery insert(db);
            if (!insert.prepare(table.insertText))
                throw velora::Exception(ErrorText(insert.lastError()));
            // In slices, so that a stopping reader is not kept waiting for the whole table.
            constexpr qsizetype kSlice = 4096;
            // Slices of 4096: 10000 rows go as 0 to 4095, 4096 to 8191 and 8192 to 9999, mid
            // giving the shorter rest.
            for (qsizetype from = 0; from < rows; from += kSlice) {
                checkStopping();
                for (size_t i = 0; i < columns.size(); ++i)
                    insert.bindValue(':' + table.params[int(i)], columns[i].mid(from, kSlice));
                if (!insert.execBatch()) throw velora::Exception(ErrorText(insert.lastError()));
            }
        }
        // A failed commit is raised too, so it also reaches the rollback.
        if (!db.commit()) throw velora::Exception(ErrorText(db.lastError()));
    } catch (...) {
        db.rollback();  // the table keeps the rows it had
        throw;
    }
}
