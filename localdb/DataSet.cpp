/*
 * TField turns one cell's QVariant into the typed form a caller asks for. TDataSet keeps fetched
 * rows with a cursor, and its FieldByName pairs a column's description with the current row's
 * value.
 */
#include "localdb/DataSet.h"

#include "platform/Exception.h"

QString TField::AsString() const {
    // A boolean reads as True or False, which is the text BoolToStr tests.
    if (value_.typeId() == QMetaType::Bool)
        return value_.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value_.toString();
}

qint64 TField::AsInteger() const {
    return value_.isNull() ? 0 : value_.toLongLong();
}
double TField::AsFloat() const {
    return value_.isNull() ? 0 : value_.toDouble();
}

bool TField::AsBoolean() const {
    if (value_.typeId() == QMetaType::QString) {
        const QString s = value_.toString();
        return s.startsWith('T', Qt::CaseInsensitive) || s == "1";
    }
    return value_.toLongLong() != 0 || value_.toBool();
}

QDateTime TField::AsDateTime() const {
    if (value_.typeId() == QMetaType::QDate) return QDateTime(value_.toDate(), QTime(0, 0));
    return value_.toDateTime();
}

void TDataSet::MoveBy(int n) {
    if (RecordCount() == 0) return;
    // Clamped to RecordCount, the end position where Eof holds.
    recNo_ = std::clamp(recNo_ + n, 0, RecordCount());
}

int TDataSet::FieldIndex(const QString& name) const {
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

TField TDataSet::FieldByName(const QString& name) const {
    const int i = FieldIndex(name);
    if (i < 0) throw velora::Exception(QStringLiteral("Field '%1' not found").arg(name));
    // Past the end the value is null; the TField points into Fields.
    return TField(Fields[i], Eof() ? QVariant() : Rows[recNo_][i]);
}
