#pragma once

#include <QStringList>
#include <memory>
#include <vector>

#include "localdb/BaseDataMod.h"
#include "localdb/DataSet.h"

// One column description of the SQL text builder.
struct TBaseField {
    QString fName;
    TFieldType fType = ftUnknown;
    int fSize = 0;
    int fDecimal = 0;
    QString fDefValue;  // SQL text; empty for none
    TFieldKind fKind = fkData;
    bool fVisibleInInsert = true;
    bool fVisibleInUpdate = true;
};
using PBaseField = TBaseField*;

// The column list of a table; it owns its descriptors.
class TBaseFieldList {
public:
    void AddField(const QString& fName, TFieldType fType, TFieldKind fKind, int fSize, int fDecimal,
                  const QString& fDefValue, bool fVisibleInInsert, bool fVisibleInUpdate);
    std::unique_ptr<TBaseField> CreateField(const QString& fName, TFieldType fType,
                                            TFieldKind fKind, int fSize, const QString& fDefValue,
                                            bool fVisibleInInsert, bool fVisibleInUpdate) const;
    void Add(std::unique_ptr<TBaseField> field) { items_.push_back(std::move(field)); }
    // The last descriptor of that name (letter case ignored), or null.
    PBaseField FieldByName(const QString& FieldName) const;
    void DeleteField(const QString& FName);
    void Reset() { items_.clear(); }
    void Clear() { Reset(); }
    int Count() const { return int(items_.size()); }
    PBaseField Items(int i) const { return items_[size_t(i)].get(); }

private:
    std::vector<std::unique_ptr<TBaseField>> items_;
};

// Turns a table description into SQL text for one server kind. Like the string list it stands
// on, every statement producer empties the lines first; Text() joins them, each with CR LF.
class TBaseTable {
public:
    TBaseTable();
    virtual ~TBaseTable();

    QStringList Lines;
    QString Text() const;

    QString VarCharString = QStringLiteral("VARCHAR");
    QString ConcatStr = QStringLiteral("+");
    QString DateTimeStr = QStringLiteral("DATETIME");
    QString NewAutoIncStrFmt;
    bool PrimaryKeyNeed = false;
    bool EditAutoIncField = false;
    QString DecimalText;
    QString BooleanStr;
    bool TempTable = false;
    QString TableName;
    QString CollateString;
    QString IndexField;
    sserverType FServerType = sserverType::ssNone;

    const QString& NString() const { return FNString; }
    TBaseFieldList& FieldList() { return FFieldList; }
    const QString& PictureString() const { return FPictureString; }
    const QString& NowString() const { return FNowString; }
    const QString& SQLDateFormat() const { return FSQLDateFormat; }
    const QString& AutoIncString() const { return FAutoIncString; }
    const QString& TextString() const { return FTextString; }
    const QString& LikeString() const { return FLikeString; }

    virtual QString GetNowString() { return GetNow(); }
    virtual QString GetNow() { return FNowString; }
    virtual QString DropTableText() = 0;
    virtual QString CreateTableText() = 0;
    virtual QString FullTableName() = 0;
    virtual QString BoolToStr(const TField& Fld);
    virtual QString DateToStr(const QDateTime& Dt, bool bShowTime);
    virtual QString BoolValueToStr(const QString& Value);
    virtual QString LimitedSelect(const QString& SQLStr, int recCount) = 0;
    virtual bool IsBool(const TField& Fld);
    virtual QString WithIndex(const QString& IndexName);
    virtual QString WithIsNull(const QString& FieldName, const QString& DefString);
    virtual void StartGen() {}
    virtual void CreateTableSQL(bool bAddAutoIncField);
    virtual void InsertSQL(const TDataSet& DS, const QString& extraFldNames,
                           const QString& extraFldValues);
    virtual void UpdateSQL(const TDataSet& DS, const QString& extraFlds);
    virtual QString CheckTempTable() { return {}; }

    // One field's value as an SQL literal; empty for a type without one.
    QString FieldToString(const TField* fld);
    void DisableField(const QString& FldName);
    // Replaces the column list with one descriptor per field of the dataset.
    void CopyFrom(const TDataSet& DS);

protected:
    QString FNString;
    QString FPictureString;
    QString FNowString;
    QString FSQLDateFormat;
    QString FAutoIncString;
    QString FTextString;
    QString FLikeString = QStringLiteral("LIKE");
    TBaseFieldList FFieldList;

    QString QuotedDate(const TField& f, bool withTime);
};

// The Firebird dialect.
class TFireBirdTable : public TBaseTable {
public:
    TFireBirdTable();

    QString DropTableText() override;
    QString CreateTableText() override;
    QString FullTableName() override;
    QString DateToStr(const QDateTime& Dt, bool bShowTime) override;
    QString LimitedSelect(const QString& SQLStr, int recCount) override;
    void CreateTableSQL(bool bAddAutoIncField) override;
};

// A text as an SQL string literal: in single quotes, every single quote inside doubled.
QString QuotedSQL(const QString& text);
