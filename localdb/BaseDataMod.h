#pragma once

#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QThread>
#include <QVariant>
#include <memory>

#include "localdb/Query.h"

class QSqlError;

// The server's own text of an error, or the driver's when the server gave none.
QString ErrorText(const QSqlError& e);

enum class sserverType { ssNone, ssMSSQL, ssMYSQL, ssSQLite, ssFirebird, ssPostgre };

// The program's database connection and the helpers through which everything runs SQL: open a
// query, execute a statement, make and close scratch queries. A statement that fails is kept
// in "HATALI.SQL" beside the program before its error goes on (opens) or is dropped (executes).
//
// Threads: the module belongs to the thread that made it. Qt connections belong to their
// thread, so another thread (the catalogue import) gets a connection of its own to the same
// database when it first uses the module, and closes it with releaseThreadConnection(). The
// scratch query and the failed-statement file are shared and guarded by a mutex.
class TBaseDataModule {
public:
    TBaseDataModule();
    virtual ~TBaseDataModule();
    TBaseDataModule(const TBaseDataModule&) = delete;
    TBaseDataModule& operator=(const TBaseDataModule&) = delete;

    // The connection of the calling thread.
    QSqlDatabase conn();
    bool connected() const;
    void releaseThreadConnection();
    // Characters of a text column are this many bytes in what the driver reports.
    int textBytesPerChar() const { return textBytesPerChar_; }

    sserverType ServerType() const { return InternalGetServerType(); }
    void setServerType(sserverType t) { FServerType = t; }

    virtual sserverType InternalGetServerType() const { return FServerType; }
    virtual void AddExtraConnParams() {}
    virtual bool TableExists(const QString& tName);
    virtual bool IndexExists(const QString& TN);
    // Sets the statement on the query (the scratch query when none) and opens it, every row
    // fetched; a failure is kept in HATALI.SQL and raised.
    virtual void openQuery(const QString& SQL, TQuery* Qry = nullptr);
    // openExecute: as openQuery. Otherwise runs the statement directly; a failure is kept in
    // HATALI.SQL and dropped.
    virtual void ExecQuery(const QString& SQLStr, bool openExecute, TQuery* AQuery = nullptr);
    // ExecQuery's execute form for a statement prepared once and run with new values, row after
    // row; SQLStr is the statement with those values written in, as HATALI.SQL keeps it.
    void ExecQuery(QSqlQuery& prepared, const QString& SQLStr);

    std::unique_ptr<TQuery> CreateQ();
    void closeQ(TQuery* Q = nullptr);
    // The first column of the first row, or the default of its type (0, False or '').
    QVariant GetDBValue(const QString& SQL, TQuery* Q = nullptr);
    // Runs a statement on the connection, outside the helpers: no HATALI.SQL, errors raised.
    void Execute(const QString& sql);

    TQuery tempQuery;

    int FSubeID = 0;
    int FPersonelID = -1;
    int FDepoID = -1;
    int FKasaID = -1;
    QString sReportdir;
    QString FConnectString;
    bool FInsertDateFormat = true;

protected:
    sserverType FServerType = sserverType::ssNone;
    QString connectionName_;  // of this thread's connection, once connected
    int textBytesPerChar_ = 1;

    // Opens the module's connection with a driver and settings; throws with the driver's text.
    void connect(const QString& driver, const std::function<void(QSqlDatabase&)>& configure);
    void disconnect();
    virtual void connAfterConnect();

private:
    QThread* const thread_;
    mutable QMutex mutex_;  // guards threadConnections_, tempQuery and the HATALI.SQL file
    QStringList threadConnections_;

    void keepFailed(const QStringList& items, const QString& lead, const QString& message);
};
