/*
 * Runs a parameterised statement on the bound data module's Qt database connection and, for Open,
 * copies the whole result into the inherited Fields and Rows. Open closes first, prepares the
 * joined SQL text, binds each stored parameter as :name, then describes each column through
 * fieldType and reads every row forward-only. ExecSQL uses the same prepare-and-bind path but
 * keeps no result. Close empties the result but keeps the statement and parameters.
 */
#include "localdb/Query.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "localdb/BaseDataMod.h"
#include "platform/Exception.h"

namespace {

// Firebird's SQL type numbers, as the driver reports them (the low bit marks nullable).
TFieldType fieldType(const QSqlField& f) {
    // The low bit is cleared first, so a reported 449 is matched as 448 and gives ftWideString.
    switch (f.typeID() & ~1) {
        case 448:
            return ftWideString;
        case 452:
            return ftFixedChar;
        case 496:
            return ftInteger;
        case 500:
            return ftSmallint;
        case 580:
            return f.precision() > 0 ? ftFloat : ftLargeint;  // DECIMAL(18, 4) or BIGINT
        case 480:
            return ftFloat;
        case 482:
            return ftSingle;
        case 520:
            return f.precision() > 0 ? ftMemo : ftBlob;  // text or binary blob
        case 510:
            return ftDateTime;
        case 570:
            return ftDate;
        case 560:
            return ftTime;
        case 32764:
            return ftBoolean;
    }
    // Reached only when the first switch matched no case; unlisted types become ftWideString.
    switch (f.metaType().id()) {  // other drivers
        case QMetaType::Int:
            return ftInteger;
        case QMetaType::LongLong:
            return ftLargeint;
        case QMetaType::Double:
            return ftFloat;
        case QMetaType::QByteArray:
            return ftBlob;
        case QMetaType::QDateTime:
            return ftDateTime;
        case QMetaType::QDate:
            return ftDate;
        case QMetaType::Bool:
            return ftBoolean;
        default:
            return ftWideString;
    }
}

[[noreturn]] void fail(const QSqlQuery& q) {
    throw velora::Exception(ErrorText(q.lastError()));
}

}  // namespace

QVariant& TQuery::ParamByName(const QString& name) {
    for (auto& [n, v] : params_)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    // A name not yet present is appended with a null value. The returned reference lives inside
    // params_, so it may dangle once another parameter is appended.
    params_.append({name, QVariant()});
    return params_.last().second;
}

TBaseDataModule& TQuery::connection() {
    if (!Connection)
        throw velora::Exception(QStringLiteral("The query is bound to no connection."));
    return *Connection;
}

void TQuery::Open() {
    Close();
    QSqlQuery q(connection().conn());
    q.setForwardOnly(true);
    if (!q.prepare(Text())) fail(q);
    for (const auto& [name, value] : params_) q.bindValue(':' + name, value);
    if (!q.exec()) fail(q);
    const QSqlRecord record = q.record();
    const int bytesPerChar = connection().textBytesPerChar();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        const TFieldType type = fieldType(f);
        const bool text = type == ftWideString || type == ftFixedChar;
        // Text sizes are divided by the connection's bytes per character, so a column reported as
        // 80 bytes at 4 bytes per character gets size 20.
        Fields.append(
            {f.name(), type, text ? int(f.length()) / bytesPerChar : int(f.length()), fkData, {}});
    }
    while (q.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i) row.append(q.value(i));
        Rows.append(std::move(row));
    }
    active_ = true;
    First();
}

void TQuery::ExecSQL() {
    QSqlQuery q(connection().conn());
    if (!q.prepare(Text())) fail(q);
    for (const auto& [name, value] : params_) q.bindValue(':' + name, value);
    if (!q.exec()) fail(q);
}

void TQuery::Close() {
    active_ = false;
    Fields.clear();
    Rows.clear();
    recNo_ = -1;
}
