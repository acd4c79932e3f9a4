#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>

// Column type codes of the data layer, by the numbers the schema descriptors store.
enum TFieldType : uint8_t {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
    ftFmtMemo = 18,
    ftFixedChar = 23,
    ftWideString = 24,
    ftLargeint = 25,
    ftTimeStamp = 36,
    ftFMTBcd = 37,
    ftWideMemo = 39,
    ftLongWord = 42,
    ftByte = 44,
    ftExtended = 45,
    ftSingle = 51,
};

enum TFieldKind : uint8_t {
    fkData = 0,
    fkCalculated = 1,
    fkLookup = 2,
    fkInternalCalc = 3,
    fkAggregate = 4
};

struct TFieldDef {
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;  // characters of a text column, bytes of others
    TFieldKind kind = fkData;
    QString defaultExpression;
};

// One column's value in the current row.
class TField {
public:
    TField(const TFieldDef& def, QVariant value) : def_(&def), value_(std::move(value)) {}
    const QString& FieldName() const { return def_->name; }
    TFieldType DataType() const { return def_->type; }
    const TFieldDef& Def() const { return *def_; }
    bool IsNull() const { return value_.isNull(); }
    const QVariant& Value() const { return value_; }
    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const { return value_.toByteArray(); }

private:
    const TFieldDef* def_;
    QVariant value_;
};

// Rows held whole in memory with a cursor: what a query fetched, or rows built in code.
class TDataSet {
public:
    QList<TFieldDef> Fields;
    QList<QVariantList> Rows;

    int RecordCount() const { return int(Rows.size()); }
    int RecNo() const { return recNo_; }  // from 0; -1 with no rows
    bool Eof() const { return recNo_ < 0 || recNo_ >= RecordCount(); }
    void First() { recNo_ = RecordCount() > 0 ? 0 : -1; }
    void Next() {
        if (!Eof()) ++recNo_;
    }
    // Moves by n rows, stopping at the ends.
    void MoveBy(int n);

    int FieldIndex(const QString& name) const;  // letter case ignored; -1 when none
    // The column of the current row; throws "Field 'NAME' not found" for an unknown name.
    TField FieldByName(const QString& name) const;
    QVariant Value(const QString& name) const { return FieldByName(name).Value(); }

protected:
    int recNo_ = -1;
};
