/*
 * Creates and opens the local Firebird file for the data layer. CreateFirebirdDatabase builds the
 * file through the engine's client calls, since the Qt driver cannot. ConnectToDB then opens it
 * through the QIBASE driver with the login from the settings and Windows-1254 texts. It records
 * how many bytes a text character takes, for TQuery's column sizes, and runs checkDB last. The
 * existence checks query the system tables and answer false while disconnected.
 */
#include "localdb/fireBirdDataMod.h"

#include <ibase.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include "localdb/DBTools.h"
#include "platform/Exception.h"
#include "settings/vlTools.h"

namespace {

// The login of the local file when the settings name none; the shop's settings may override it.
const QString kDefaultUser = QStringLiteral("SYSDBA");
const QString kDefaultPassword = QStringLiteral("ZORVIKDUN");

QString engineMessage(const ISC_STATUS* status) {
    QString text;
    char buffer[512];
    const ISC_STATUS* vector = status;
    // fb_interpret moves the vector on to the next message; the messages are joined with " - ".
    while (fb_interpret(buffer, sizeof buffer, &vector)) {
        if (!text.isEmpty()) text += QStringLiteral(" - ");
        text += QString::fromLocal8Bit(buffer);
    }
    return text;
}

}  // namespace

void CreateFirebirdDatabase(const QString& path, const QString& user, const QString& password) {
    const QByteArray sql =
        ("CREATE DATABASE " + QuotedSQL(path) + " USER " + QuotedSQL(user) + " PASSWORD " +
         QuotedSQL(password) + " PAGE_SIZE 4096 DEFAULT CHARACTER SET WIN1254")
            .toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // With both handles zero the statement creates the file and leaves db attached to it.
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr))
        throw velora::Exception(
            QStringLiteral("Cannot create the database %1: %2").arg(path, engineMessage(status)));
    // Detaching closes the new file before the Qt driver opens it.
    isc_detach_database(status, &db);
}

void ShutdownFirebird() {
    fb_shutdown(0, fb_shutrsn_app_stopped);
}

TfireBirdDM::TfireBirdDM() {
    FDBName.clear();
}

void TfireBirdDM::ConnectToDB(const QString& DBName) {
    FDBName = DBName;
    QDir().mkpath(QFileInfo(DBName).absolutePath());
    while (connected()) disconnect();
    TBaseReaderWriter& settings = ReaderWriter();
    // The same login read here is used both to create a missing file and to open it.
    const QString user = settings.ReadString("DATABASE", "USER", kDefaultUser);
    const QString password = settings.ReadString("DATABASE", "PASSWORD", kDefaultPassword);
    // Local access to the file through the engine in this process: a path without a host.
    if (!QFileInfo::exists(DBName)) CreateFirebirdDatabase(DBName, user, password);
    connect(QStringLiteral("QIBASE"), [&](QSqlDatabase& db) {
        db.setDatabaseName(DBName);
        db.setUserName(user);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=WIN1254"));
    });
    // How many bytes a character of a text column takes in what the driver reports.
    QSqlQuery charset(conn());
    if (charset.exec(QStringLiteral(
            "SELECT C.RDB$BYTES_PER_CHARACTER FROM MON$ATTACHMENTS A JOIN RDB$CHARACTER_SETS C "
            "ON C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID "
            "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION")) &&
        charset.next())
        textBytesPerChar_ = std::max(1, charset.value(0).toInt());
    checkDB();
}

bool TfireBirdDM::TableExists(const QString& tName) {
    if (!connected()) return false;
    return GetDBValue("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = " + QuotedSQL(tName))
               .toInt() > 0;
}

bool TfireBirdDM::IndexExists(const QString& TN) {
    if (!connected()) return false;
    return GetDBValue("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME  = " + QuotedSQL(TN))
               .toInt() > 0;
}
