/*
 * Keeps a database module's connections and runs its statements. connect opens the main connection
 * under a name unique to this module and the creating thread; conn gives that connection to its
 * own thread and any other thread a clone of it, opened on first use and kept until
 * releaseThreadConnection. The ExecQuery forms run statements and pass failures to keepFailed,
 * which raises the error hook and rewrites HATALI.SQL; mutex_ guards the clone list and keeps
 * those records one at a time.
 */
#include "localdb/BaseDataMod.h"

#include <QFile>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/Exception.h"
#include "platform/files/FileNames.h"
#include "platform/text/CodePage.h"
#include "settings/Tools.h"
#include "settings/vlTools.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A connection name that no other module or thread uses.
QString uniqueName(const void* owner, const char* what) {
    // Owner address, purpose and current thread id in hex, so each module and thread pair gets its
    // own connection, as Qt lets a connection be used only in the thread that created it.
    return QStringLiteral("velora-%1-%2-%3")
        .arg(quintptr(owner), 0, 16)
        .arg(QLatin1String(what))
        .arg(quintptr(QThread::currentThreadId()), 0, 16);
}

}  // namespace

QString ErrorText(const QSqlError& e) {
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

TBaseDataModule::TBaseDataModule() : tempQuery(this), thread_(QThread::currentThread()) {}

TBaseDataModule::~TBaseDataModule() {
    disconnect();
}

QSqlDatabase TBaseDataModule::conn() {
    // The owner thread, or a module that is not connected, gets the main connection itself.
    if (QThread::currentThread() == thread_ || connectionName_.isEmpty())
        return QSqlDatabase::database(connectionName_, false);
    const QString name = uniqueName(this, "thread");
    // The clone is added to the list under mutex_ only after it opened.
    if (!QSqlDatabase::contains(name)) {
        QSqlDatabase copy = QSqlDatabase::cloneDatabase(connectionName_, name);
        if (!copy.open())
            throw velora::Exception(QStringLiteral("Cannot open the database %1: %2")
                                        .arg(copy.databaseName(), ErrorText(copy.lastError())));
        QMutexLocker lock(&mutex_);
        threadConnections_.append(name);
    }
    return QSqlDatabase::database(name, false);
}

void TBaseDataModule::releaseThreadConnection() {
    const QString name = uniqueName(this, "thread");
    {
        QMutexLocker lock(&mutex_);
        // A thread without a clone returns here; the name leaves the list under the lock, and the
        // connection is closed after it.
        if (!threadConnections_.removeOne(name)) return;
    }
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

bool TBaseDataModule::connected() const {
    return !connectionName_.isEmpty() && QSqlDatabase::database(connectionName_, false).isOpen();
}

void TBaseDataModule::connect(const QString& driver,
                              const std::function<void(QSqlDatabase&)>& configure) {
    disconnect();
    const QString name = uniqueName(this, "main");
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
    configure(db);
    if (!db.open()) {
        const QString why = ErrorText(db.lastError());
        const QString file = db.databaseName();
        // The handle is dropped before removeDatabase, which expects no copies of the connection
        // still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw velora::Exception(QStringLiteral("Cannot open the database %1: %2").arg(file, why));
    }
    // Set only after a successful open, so connected() stays false when connect throws.
    connectionName_ = name;
    connAfterConnect();
}

void TBaseDataModule::disconnect() {
    tempQuery.Close();
    if (connectionName_.isEmpty()) return;
    // The name is cleared before the connection closes.
    const QString name = std::exchange(connectionName_, QString());
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

void TBaseDataModule::connAfterConnect() {
    if (FServerType == sserverType::ssMSSQL) Execute(QStringLiteral("Set DateFormat DMY"));
}

bool TBaseDataModule::TableExists(const QString&) {
    return false;
}
bool TBaseDataModule::IndexExists(const QString&) {
    return false;
}

void TBaseDataModule::Execute(const QString& sql) {
    QSqlQuery q(conn());
    if (!q.exec(sql)) throw velora::Exception(ErrorText(q.lastError()));
}

void TBaseDataModule::openQuery(const QString& SQL, TQuery* Qry) {
    ExecQuery(SQL, true, Qry);
}

void TBaseDataModule::ExecQuery(const QString& SQLStr, bool openExecute, TQuery* AQuery) {
    TQuery* q = AQuery ? AQuery : &tempQuery;
    if (!q->Connection) q->Connection = this;
    if (openExecute) {
        q->Close();
        q->SQL.clear();
        // FInsertDateFormat adds the MSSQL date setting before each opened query.
        if (FServerType == sserverType::ssMSSQL && FInsertDateFormat)
            Execute(QStringLiteral("Set DateFormat DMY"));
        q->SQL.append(SQLStr);
        try {
            q->Open();
        } catch (const velora::Exception& e) {
            conn().rollback();  // nothing to undo under automatic commit, but an open transaction
                                // ends
            keepFailed({SQLStr}, SQLStr + kCrLf + kCrLf, e.message());
            throw;
        }
        return;
    }
    // Without openExecute the statement is only executed; a failure is recorded and not raised, so
    // the caller goes on.
    try {
        if (FServerType == sserverType::ssMSSQL) Execute(QStringLiteral("Set DateFormat DMY"));
        Execute(SQLStr);
    } catch (const velora::Exception& e) {
        keepFailed({"-- " + e.message(), SQLStr}, QString(), e.message());
    }
}

void TBaseDataModule::ExecQuery(QSqlQuery& prepared, const QString& SQLStr) {
    // The same for a prepared statement: SQLStr is the literal text recorded when exec fails, and
    // nothing is raised.
    if (prepared.exec()) return;
    const QString message = ErrorText(prepared.lastError());
    keepFailed({"-- " + message, SQLStr}, QString(), message);
}

// The failed statement goes to the error hook (the text begins with `lead`) and to HATALI.SQL,
// replacing the last one.
void TBaseDataModule::keepFailed(const QStringList& items, const QString& lead,
                                 const QString& message) {
    // Keeps the records of different threads apart, since tempQuery and HATALI.SQL are shared.
    QMutexLocker lock(&mutex_);
    tempQuery.Close();
    tempQuery.SQL = items;
    Error(QStringLiteral("Hatalı SQL Cümlesi"),
          lead + "SQL Cümlesinde Hata" + kCrLf + kCrLf + "SQL Dosyası " + BaseDir() +
              "HATALI.SQL Olarak Saklanacak" + kCrLf + kCrLf + "Hata:" + message);
    QString content;
    for (const QString& item : items) content += item + kCrLf;
    const QString path = velora::files::findIgnoringCase(BaseDir() + "HATALI.SQL");
    // QSaveFile writes beside the target and commits by rename, so HATALI.SQL is replaced whole;
    // where no rename is possible it writes directly.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    // The text goes out in the system code page; a file that cannot be written raises, even out of
    // the ExecQuery forms that raise nothing themselves.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(velora::text::CodePage::system().encode(content)) < 0 || !file.commit())
        throw velora::Exception(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
}

std::unique_ptr<TQuery> TBaseDataModule::CreateQ() {
    // The caller owns the query.
    return std::make_unique<TQuery>(this);
}

void TBaseDataModule::closeQ(TQuery* Q) {
    // A null query means the module's shared tempQuery.
    TQuery* q = Q ? Q : &tempQuery;
    q->Close();
    q->SQL.clear();
}

QVariant TBaseDataModule::GetDBValue(const QString& SQL, TQuery* Q) {
    TQuery* q = Q ? Q : &tempQuery;
    openQuery(SQL, q);
    QVariant result;
    if (!q->Fields.isEmpty()) {
        const TFieldType type = q->Fields[0].type;
        const QVariant value = q->RecordCount() > 0 ? q->Rows[0][0] : QVariant();
        // A null first value becomes a typed default: false for a boolean column, an empty text
        // for text columns, 0 otherwise; a result with no columns leaves the value invalid.
        if (!value.isNull())
            result = value;
        else if (type == ftBoolean)
            result = false;
        else if (type == ftWideString || type == ftString || type == ftFixedChar ||
                 type == ftMemo || type == ftWideMemo || type == ftFmtMemo)
            result = QString();
        else
            result = 0;
    }
    closeQ(q);
    return result;
}
