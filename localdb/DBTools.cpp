/*
 * Builds SQL text from a list of column descriptors: CREATE TABLE, INSERT and UPDATE statements,
 * and single literals. The dialect comes from keywords and pictures that a subclass puts into
 * TBaseTable's string fields; TFireBirdTable sets them in its constructor. The descriptor list is
 * filled by AddField or by CopyFrom on a dataset, and InsertSQL and UpdateSQL then read each
 * column's value by name from the dataset's current row. Every producer empties Lines before
 * writing, so the caller reads Text() after one call and before the next.
 */
#include "localdb/DBTools.h"

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

bool isText(TFieldType t) {
    return t == ftString || t == ftMemo || t == ftFmtMemo || t == ftFixedChar ||
           t == ftWideString || t == ftWideMemo;
}
bool isWholeNumber(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftLongWord ||
           t == ftByte;
}
bool isDecimal(TFieldType t) {
    return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd || t == ftExtended ||
           t == ftSingle;
}
// Fixed-point text with exactly that many decimals and a dot as the point, e.g. 2.5 with 8 gives
// 2.50000000.
QString fixed(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}

// The builder's date picture ("dd.mm.yyyy") as Qt writes it.
QString qtDateFormat(const QString& sqlFormat) {
    // Qt reads mm as minutes and MM as month, so "dd.mm.yyyy" becomes "dd.MM.yyyy"; every mm in
    // the picture is replaced.
    return QString(sqlFormat).replace(QLatin1String("mm"), QLatin1String("MM"));
}

}  // namespace

// For example, it's becomes 'it''s', and an empty text gives ''.
QString QuotedSQL(const QString& text) {
    return '\'' + QString(text).replace('\'', QLatin1String("''")) + '\'';
}

// ---- TBaseFieldList ----

void TBaseFieldList::AddField(const QString& fName, TFieldType fType, TFieldKind fKind, int fSize,
                              int fDecimal, const QString& fDefValue, bool fVisibleInInsert,
                              bool fVisibleInUpdate) {
    // CreateField leaves fDecimal at 0, so it is set afterwards.
    auto f = CreateField(fName, fType, fKind, fSize, fDefValue, fVisibleInInsert, fVisibleInUpdate);
    f->fDecimal = fDecimal;
    items_.push_back(std::move(f));
}

std::unique_ptr<TBaseField> TBaseFieldList::CreateField(const QString& fName, TFieldType fType,
                                                        TFieldKind fKind, int fSize,
                                                        const QString& fDefValue,
                                                        bool fVisibleInInsert,
                                                        bool fVisibleInUpdate) const {
    return std::make_unique<TBaseField>(
        TBaseField{fName, fType, fSize, 0, fDefValue, fKind, fVisibleInInsert, fVisibleInUpdate});
}

// Searching from the back makes the last added of duplicate names win. The pointer stays owned by
// the list and is lost with DeleteField, Reset or the list itself.
PBaseField TBaseFieldList::FieldByName(const QString& FieldName) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if ((*it)->fName.compare(FieldName, Qt::CaseInsensitive) == 0) return it->get();
    return nullptr;
}

void TBaseFieldList::DeleteField(const QString& FName) {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if ((*it)->fName.compare(FName, Qt::CaseInsensitive) == 0) {
            // std::next(it).base() is the forward iterator to the element it points at. Only that
            // last match is removed, and an unknown name changes nothing.
            items_.erase(std::next(it).base());
            return;
        }
}

// ---- TBaseTable ----

TBaseTable::TBaseTable() = default;
TBaseTable::~TBaseTable() = default;

QString TBaseTable::Text() const {
    QString text;
    for (const QString& line : Lines) text += line + kLineEnd;
    return text;
}

// A null field counts as false. AsString writes a boolean as True or False, so the T test catches
// it, and texts such as 1 or t also count as true.
QString TBaseTable::BoolToStr(const TField& Fld) {
    if (Fld.IsNull()) return QStringLiteral("0");
    const QString s = Fld.AsString();
    return s.startsWith('1') || s.startsWith('T') || s.startsWith('t') ? QStringLiteral("1")
                                                                       : QStringLiteral("0");
}

// Gives the date in the dialect's picture, a space, then the time, or 00:00:00 when bShowTime is
// false; with dd.mm.yyyy the date reads day.month.year.
QString TBaseTable::DateToStr(const QDateTime& Dt, bool bShowTime) {
    const QString date = Dt.date().toString(qtDateFormat(FSQLDateFormat));
    return date + ' ' +
           (bShowTime ? Dt.time().toString(QStringLiteral("HH:mm:ss"))
                      : QStringLiteral("00:00:00"));
}

// Only an empty text, "0", or one starting with F or f gives 0; any other text, even "no", gives
// 1.
QString TBaseTable::BoolValueToStr(const QString& Value) {
    if (Value.isEmpty() || Value == "0" || Value.startsWith('F') || Value.startsWith('f'))
        return QStringLiteral("0");
    return QStringLiteral("1");
}

// True only for the integer 1; 2 or -1 count as false.
bool TBaseTable::IsBool(const TField& Fld) {
    return Fld.AsInteger() == 1;
}
// The base dialect adds no index hint.
QString TBaseTable::WithIndex(const QString&) {
    return {};
}
QString TBaseTable::WithIsNull(const QString& FieldName, const QString& DefString) {
    return "Coalesce(" + FieldName + "," + DefString + ")";
}

// Writes the header line from CreateTableText, which ends with the opening bracket, then one line
// per column. Only data and lookup descriptors become columns, and a type outside the branches
// below, such as ftBytes, gives none.
void TBaseTable::CreateTableSQL(bool bAddAutoIncField) {
    Lines.clear();
    // With no descriptors Lines stays empty, and TFireBirdTable's override checks for that.
    if (FFieldList.Count() == 0) return;
    // A temporary table gets CheckTempTable's text first, when there is any.
    if (TempTable) {
        const QString before = CheckTempTable().trimmed();
        if (!before.isEmpty()) Lines.append(before + kLineEnd);
    }
    Lines.append(CreateTableText() + kLineEnd);
    const bool firebird = FServerType == sserverType::ssFirebird;
    QStringList columns;
    QString keyColumn;
    for (int i = 0; i < FFieldList.Count(); ++i) {
        const TBaseField* f = FFieldList.Items(i);
        if (!f || (f->fKind != fkData && f->fKind != fkLookup)) continue;
        QString text;
        const TFieldType t = f->fType;
        if (t == ftString || t == ftFixedChar || t == ftWideString)
            text = f->fName + ' ' + VarCharString + " (" + QString::number(f->fSize) + ") " +
                   CollateString;
        else if (isWholeNumber(t))
            text = f->fName + " INTEGER";
        else if (t == ftBoolean)
            text = f->fName + ' ' + BooleanStr;
        else if (isDecimal(t))
            text = f->fName + ' ' + DecimalText + "(18, 4)";
        else if (t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp)
            text = f->fName + ' ' + DateTimeStr + ' ';
        else if (t == ftVarBytes || t == ftBlob || t == ftGraphic)
            text = f->fName + ' ' + FPictureString;
        else if (t == ftMemo || t == ftFmtMemo || t == ftWideMemo)
            text = f->fName + ' ' + FTextString + ' ' + CollateString;
        else if (t == ftAutoInc && keyColumn.isEmpty()) {
            // Only the first auto-increment descriptor becomes the key; a later one matches no
            // branch and is skipped. Without bAddAutoIncField the key column is a plain INTEGER
            // but still gets the key clause.
            keyColumn = f->fName;
            text = bAddAutoIncField ? f->fName + " INTEGER NOT NULL " + FAutoIncString
                                    : f->fName + " INTEGER ";
            // Firebird marks the key on the column itself; the other servers get it on the last
            // line.
            if (firebird) text += " PRIMARY KEY ";
        }
        if (text.isEmpty()) continue;
        // Text and date defaults are quoted but left out on Firebird. Whole numbers, booleans and
        // decimals other than ftSingle take the default text as written, while memo, time, blob
        // and ftSingle columns get none.
        if (!f->fDefValue.isEmpty()) {
            if (t == ftString || t == ftDate || t == ftDateTime || t == ftFixedChar ||
                t == ftWideString || t == ftTimeStamp) {
                if (!firebird) text += " DEFAULT " + QuotedSQL(f->fDefValue);
            } else if (isWholeNumber(t) || t == ftBoolean || (isDecimal(t) && t != ftSingle)) {
                text += " DEFAULT " + f->fDefValue;
            }
        }
        columns.append(text);
    }
    // Commas go between columns and the last line closes the bracket. For example, on MSSQL a
    // VARCHAR(10) column A and an auto-increment B give 'A VARCHAR (10) ...,' then 'B INTEGER NOT
    // NULL ..., Primary Key (B)) On [PRIMARY]'.
    for (int i = 0; i < columns.size(); ++i) {
        QString line = columns[i];
        if (i + 1 < columns.size()) {
            line += ',';
        } else {
            // SQLite and Firebird get no table-level key clause here.
            if (!keyColumn.isEmpty() && FServerType != sserverType::ssSQLite && !firebird)
                line += ", Primary Key (" + keyColumn + ")";
            line += ')';
            if (!keyColumn.isEmpty() && FServerType == sserverType::ssMSSQL)
                line += " On [PRIMARY]";
        }
        Lines.append(line + kLineEnd);
    }
}

// Goes through the virtual DateToStr, so the dialect's override decides the picture.
QString TBaseTable::QuotedDate(const TField& f, bool withTime) {
    return QuotedSQL(DateToStr(f.AsDateTime(), withTime));
}

// Builds one INSERT from the current row of DS. Only data descriptors visible in insert take part,
// each name paired with its literal in the same position.
void TBaseTable::InsertSQL(const TDataSet& DS, const QString& extraFldNames,
                           const QString& extraFldValues) {
    Lines.clear();
    QStringList names, values;
    if (FFieldList.Count() > 0) {
        StartGen();
        for (int i = 0; i < FFieldList.Count(); ++i) {
            const TBaseField* f = FFieldList.Items(i);
            if (f->fKind != fkData || !f->fVisibleInInsert) continue;
            QString value;
            const TFieldType t = f->fType;
            if (t == ftAutoInc) {
                // An auto-increment column is left out unless PrimaryKeyNeed. Otherwise its value
                // is a sub-select: on Firebird, column ID of table T gives '(Select
                // COALESCE(Max(ID), 0) + 1 From T)'.
                if (!PrimaryKeyNeed) continue;
                value = "(" + QString(NewAutoIncStrFmt).replace(QLatin1String("%s"), f->fName) +
                        " From " + FullTableName() + ")";
            } else {
                // Throws when DS has no column of that name, with Lines already emptied.
                const TField field = DS.FieldByName(f->fName);
                if (isText(t)) {
                    // FNString prefixes every text literal, memo included; TBaseTable and
                    // TFireBirdTable leave it empty.
                    value = FNString + QuotedSQL(field.AsString());
                } else if (isWholeNumber(t)) {
                    value = QString::number(field.AsInteger());
                } else if (t == ftBoolean) {
                    // Null or empty gives 0, text starting with T or F goes through AsBoolean, and
                    // anything else, such as "5", is written as its integer.
                    const QString s = field.IsNull() ? QString() : field.AsString();
                    if (s.isEmpty())
                        value = QStringLiteral("0");
                    else if (QStringLiteral("TtFf").contains(s[0]))
                        value = field.AsBoolean() ? "1" : "0";
                    else
                        value = QString::number(field.AsInteger());
                } else if (isDecimal(t)) {
                    // Decimals get 8 places here and 4 in FieldToString.
                    value = fixed(field.AsFloat(), 8);
                } else if (t == ftDate) {
                    value = QuotedDate(field, false);
                } else if (t == ftTime || t == ftDateTime || t == ftTimeStamp) {
                    value = QuotedDate(field, true);
                } else {
                    // Types without a literal, such as blobs, are left out of both lists.
                    continue;
                }
            }
            names.append(f->fName);
            values.append(value);
        }
    }
    // The extra names and values each go in as one item, so each may hold several comma-separated
    // entries in matching order.
    if (!extraFldNames.isEmpty()) {
        names.append(extraFldNames);
        values.append(extraFldValues);
    }
    const QString nameList = names.join(QStringLiteral(", ")),
                  valueList = values.join(QStringLiteral(", "));
    // Firebird takes VALUES(...); the other servers get INSERT ... SELECT, with the literals as a
    // select list and no FROM.
    if (FServerType == sserverType::ssFirebird)
        Lines.append("INSERT INTO " + FullTableName() + "(" + nameList + ") VALUES(" + valueList +
                     ")");
    else
        Lines.append("INSERT INTO " + FullTableName() + "(" + nameList + ") SELECT " + valueList);
}

// Builds one UPDATE ... SET from the current row, with no WHERE part, for data descriptors visible
// in update. Unlike InsertSQL, it writes an auto-increment column as its current integer and
// passes booleans through BoolToStr.
void TBaseTable::UpdateSQL(const TDataSet& DS, const QString& extraFlds) {
    Lines.clear();
    QString assignments;
    if (FFieldList.Count() > 0) {
        StartGen();
        for (int i = 0; i < FFieldList.Count(); ++i) {
            const TBaseField* f = FFieldList.Items(i);
            if (f->fKind != fkData || !f->fVisibleInUpdate) continue;
            const TFieldType t = f->fType;
            QString value;
            const TField field = DS.FieldByName(f->fName);
            if (isText(t))
                value = FNString + QuotedSQL(field.AsString());
            else if (isWholeNumber(t) || t == ftAutoInc)
                value = QString::number(field.AsInteger());
            else if (t == ftBoolean)
                value = BoolToStr(field);
            else if (isDecimal(t))
                value = fixed(field.AsFloat(), 8);
            else if (t == ftDate)
                value = QuotedDate(field, false);
            else if (t == ftTime || t == ftDateTime || t == ftTimeStamp)
                value = QuotedDate(field, true);
            else
                continue;
            if (!assignments.isEmpty()) assignments += ',';
            // Each assignment ends in CR and the next one starts with a comma, e.g. "A = 1\r,B =
            // 'x'\r".
            assignments += f->fName + " = " + value + '\r';
        }
    }
    // Extra assignments follow after a comma; with no assignments at all, Lines stays empty.
    if (!extraFlds.isEmpty()) assignments += assignments.isEmpty() ? extraFlds : ", " + extraFlds;
    if (!assignments.isEmpty()) Lines.append("UPDATE " + FullTableName() + " SET " + assignments);
}

// Unlike InsertSQL, text gets no FNString prefix and decimals get 4 places. ftSingle, ftTime and
// blob fields give an empty text, as does a null pointer.
QString TBaseTable::FieldToString(const TField* fld) {
    if (!fld) return {};
    const TFieldType t = fld->DataType();
    if (isText(t)) return QuotedSQL(fld->AsString());
    if (isWholeNumber(t) || t == ftAutoInc) return QString::number(fld->AsInteger());
    if (t == ftBoolean) return fld->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    if (isDecimal(t) && t != ftSingle) return fixed(fld->AsFloat(), 4);
    if (t == ftDate) return QuotedDate(*fld, false);
    if (t == ftDateTime || t == ftTimeStamp) return QuotedDate(*fld, true);
    return {};
}

// Hides the last descriptor of that name from both INSERT and UPDATE; an unknown name does
// nothing.
void TBaseTable::DisableField(const QString& FldName) {
    if (PBaseField f = FFieldList.FieldByName(FldName))
        f->fVisibleInInsert = f->fVisibleInUpdate = false;
}

void TBaseTable::CopyFrom(const TDataSet& DS) {
    FFieldList.Reset();
    for (const TFieldDef& d : DS.Fields) {
        // Decimal types get 4 decimals and all others 0.
        const int decimals = isDecimal(d.type) ? 4 : 0;
        // With PrimaryKeyNeed an auto-increment field keeps its type and kind; otherwise it
        // becomes a plain integer data column. Either way EditAutoIncField decides whether
        // statements write it. Only this column keeps the dataset's default expression, and its
        // fDecimal stays 0.
        if (d.type == ftAutoInc) {
            auto f = FFieldList.CreateField(
                d.name, PrimaryKeyNeed ? ftAutoInc : ftInteger, PrimaryKeyNeed ? d.kind : fkData,
                d.size, d.defaultExpression, EditAutoIncField, EditAutoIncField);
            FFieldList.Add(std::move(f));
        } else {
            // Every other field is visible to INSERT and UPDATE and has no default.
            FFieldList.AddField(d.name, d.type, d.kind, d.size, decimals, QString(), true, true);
        }
    }
}

// ---- TFireBirdTable ----

TFireBirdTable::TFireBirdTable() {
    ConcatStr = QStringLiteral("||");
    DateTimeStr = QStringLiteral("TIMESTAMP");
    NewAutoIncStrFmt = QStringLiteral("Select COALESCE(Max(%s), 0) + 1");
    // This makes InsertSQL fill the key with the Max + 1 sub-select set just below.
    PrimaryKeyNeed = true;
    DecimalText = QStringLiteral("DECIMAL");
    BooleanStr = QStringLiteral("SMALLINT");
    FPictureString = QStringLiteral("BLOB SUB_TYPE BINARY SEGMENT SIZE 5");
    FNowString = QStringLiteral("current_timestamp");
    CollateString = QStringLiteral("CHARACTER SET WIN1254 COLLATE PXW_TURK");
    // qtDateFormat turns this picture into dd.MM.yyyy for Qt; FNString and FAutoIncString stay
    // empty in this dialect.
    FSQLDateFormat = QStringLiteral("dd.mm.yyyy");
    FTextString = QStringLiteral("BLOB SUB_TYPE TEXT SEGMENT SIZE 5");
    FServerType = sserverType::ssFirebird;
}

QString TFireBirdTable::FullTableName() {
    // Temporary tables are named in upper case.
    return TempTable ? TableName.toUpper() : TableName;
}

QString TFireBirdTable::CreateTableText() {
    // ReCreate replaces an existing temporary table of that name. The text ends with the opening
    // bracket that CreateTableSQL's last line closes.
    return (TempTable ? QStringLiteral("ReCreate Global Temporary Table ")
                      : QStringLiteral("Create Table ")) +
           FullTableName() + "(";
}

QString TFireBirdTable::DropTableText() {
    return "Drop Table " + FullTableName() + ";";
}

QString TFireBirdTable::DateToStr(const QDateTime& Dt, bool bShowTime) {
    // Without the time, only the date is written, with no 00:00:00 part.
    if (bShowTime) return TBaseTable::DateToStr(Dt, true);
    return Dt.date().toString(qtDateFormat(FSQLDateFormat));
}

QString TFireBirdTable::LimitedSelect(const QString& SQLStr, int recCount) {
    // Finds the first SELECT, ignoring letter case; with none, the text comes back unchanged.
    // Insertion goes past SELECT and one more character, so 'SELECT a FROM t' with 10 becomes
    // 'SELECT  FIRST 10 a FROM t'.
    const qsizetype at = SQLStr.toUpper().indexOf(QLatin1String("SELECT"));
    if (at < 0) return SQLStr;
    return QString(SQLStr).insert(at + 7, " FIRST " + QString::number(recCount) + " ");
}

void TFireBirdTable::CreateTableSQL(bool bAddAutoIncField) {
    TBaseTable::CreateTableSQL(bAddAutoIncField);
    // A temporary table keeps its rows past a commit.
    if (TempTable && !Lines.isEmpty())
        Lines.append(QStringLiteral("ON COMMIT PRESERVE ROWS;") + kLineEnd);
}
