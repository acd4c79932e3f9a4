#pragma once

#include <QMutex>

#include "feed/vlJSOnReader.h"
#include "localdb/BaseDataMod.h"

// A progress text of the import.
using TReadStatus = std::function<void(void* Sender, const QString& Status)>;

// The catalogue import: a message's "STOKLAR", "BIRIMLER" and "BARKODLAR" arrays become staging
// tables, then replace the local rows they name, table by table: per-row deletes by key and one
// batched insert, committed together, so a failed insert leaves the table as it was.
//
// Threads: runs on the connection's thread with that thread's own database connection; two
// messages arriving at once are imported one after the other. OnStatus and OnFinish fire there.
class TVLTeraziReader : public TVLJSOnReader {
public:
    explicit TVLTeraziReader(TBaseDataModule& dataModule) : dataModule_(dataModule) {}
    ~TVLTeraziReader() override;

    // Set before Start; while connections may run, clear them only through clearEvents.
    TNotifyEvent OnFinish;
    TReadStatus OnStatus;
    // Clears OnStatus and OnFinish; an event being raised at that moment still completes.
    void clearEvents();

    void processJSON(const rapidjson::Value& J) override;

    // The message's three arrays as staging tables; nothing is written.
    static void ConvertMessage(const rapidjson::Value& J, TDataSet& stok, TDataSet& birim,
                               TDataSet& barkod);

    // A picture's bytes: the whole field, zero bytes for none.
    static QByteArray ImageToRaw(const TField& field);

private:
    TBaseDataModule& dataModule_;
    QMutex importMutex_;  // one import at a time; held for the whole of one
    QMutex eventsMutex_;  // guards OnStatus and OnFinish against clearEvents while raised

    // Ends an import abandoned because the reader stops; the table being written rolls back.
    struct Stopped {};
    void checkStopping() const;
    void finish();

    struct TableUpdate;
    void update(TDataSet& DS, const TableUpdate& table);
    void status(const QString& text);
};
