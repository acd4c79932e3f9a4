/*
 * Describes the three catalogue tables column by column and brings a live database into line with
 * them. CheckTables drops the listed indexes and snapshots the table and view names into
 * FTableNames. For each table it then fills the shared TBaseTable through that table's fields
 * builder and hands it to CheckTable, which creates the table or issues ALTER statements; indexes
 * are created again last. FieldTypeToText renders one column in the server's dialect. The Firebird
 * subclass drops and creates indexes through its system tables and adds generators and insert
 * triggers for ID.
 */
#include "localdb/TablolarDatabase.h"

#include "platform/Exception.h"

namespace {

struct IndexSpec {
    const char* name;  // stored with one trailing blank, carried into the SQL texts
    const char* table;
    const char* columns;
};

// Dropping and creating both walk this list in order; the columns text goes inside the parentheses
// of Create Index.
const IndexSpec kIndexes[] = {
    {"TBLBARKOD_IX ", "TBLBARKOD", "BIRIMID, STOKID"},
    {"TBLBARKOD_BARKOD ", "TBLBARKOD", "BARKOD"},
    {"TBLBIRIMLER_STOKID ", "TBLBIRIMLER", "STOKID"},
    {"TBLSTOKLAR_ID ", "TBLSTOKLAR", "ID"},
    {"TBLSTOKLAR_GRUPKODU ", "TBLSTOKLAR", "GRUPKODU"},
};

// The field list is reset because one TBaseTable is refilled for every table during a check.
void startTable(TBaseTable& t, const QString& name) {
    t.TableName = name;
    t.TempTable = false;
    t.FieldList().Reset();
}

void add(TBaseTable& t, const char* name, TFieldType type, int size = 0, int decimals = 0) {
    t.FieldList().AddField(QString::fromLatin1(name), type, fkData, size, decimals, QString(), true,
                           true);
}

}  // namespace

void TTablolarDatabase::SendMessage(const QString& msg) {
    if (OnMessage) OnMessage(this, msg);
}

void TTablolarDatabase::CreateTBLBARKODFields(TBaseTable& t) {
    startTable(t, FTablePrefix + "TBLBARKOD");
    add(t, "ID", ftInteger);
    add(t, "BIRIMID", ftInteger);
    add(t, "STOKID", ftInteger);
    add(t, "BARKOD", ftWideString, 20);
}

void TTablolarDatabase::CreateTBLBIRIMLERFields(TBaseTable& t) {
    startTable(t, FTablePrefix + "TBLBIRIMLER");
    add(t, "ID", ftInteger);
    add(t, "STOKID", ftInteger);
    add(t, "BIRIMADI", ftWideString, 10);
}

void TTablolarDatabase::CreateTBLSTOKLARFields(TBaseTable& t) {
    startTable(t, FTablePrefix + "TBLSTOKLAR");
    add(t, "ID", ftInteger);
    add(t, "STOKKODU", ftWideString, 50);
    add(t, "CINSI", ftWideString, 150);
    add(t, "GRUPKODU", ftWideString, 50);
    for (const char* code : {"OK1", "OK2", "OK3", "OK4", "OK5"}) add(t, code, ftWideString, 30);
    for (const char* number : {"SATKDV", "ALKDV", "SATISFIYATI", "ALISFIYATI"})
        add(t, number, ftFloat, 0, 4);
    add(t, "RESIM", ftBlob, 0, 4);
}

void TTablolarDatabase::CheckTBLBARKODTable(TBaseDataModule& Conn, TBaseTable& t) {
    SendMessage(QStringLiteral("TBLBARKOD Tablosu Kontrol Ediliyor..."));
    CreateTBLBARKODFields(t);
    CheckTable(Conn, t, FTablePrefix + "TBLBARKOD", *this);
}

void TTablolarDatabase::CheckTBLBIRIMLERTable(TBaseDataModule& Conn, TBaseTable& t) {
    SendMessage(QStringLiteral("TBLBIRIMLER Tablosu Kontrol Ediliyor..."));
    CreateTBLBIRIMLERFields(t);
    CheckTable(Conn, t, FTablePrefix + "TBLBIRIMLER", *this);
}

void TTablolarDatabase::CheckTBLSTOKLARTable(TBaseDataModule& Conn, TBaseTable& t) {
    SendMessage(QStringLiteral("TBLSTOKLAR Tablosu Kontrol Ediliyor..."));
    CreateTBLSTOKLARFields(t);
    CheckTable(Conn, t, FTablePrefix + "TBLSTOKLAR", *this);
}

// The order is fixed: indexes go before any table is touched and are created only after all three
// tables are checked.
void TTablolarDatabase::CheckTables(TBaseDataModule& Conn, TBaseTable& DBBaseTable) {
    SendMessage(QStringLiteral("Eksik Tablolar Kontrol Ediliyor..."));
    DropIndexes(Conn);
    FTableNames = Conn.conn().tables(QSql::Tables) + Conn.conn().tables(QSql::Views);
    // Empties FTableNames on every exit, including an exception thrown by a table check.
    struct Clear {
        QStringList& names;
        ~Clear() { names.clear(); }
    } clear{FTableNames};
    CheckTBLBARKODTable(Conn, DBBaseTable);
    CheckTBLBIRIMLERTable(Conn, DBBaseTable);
    CheckTBLSTOKLARTable(Conn, DBBaseTable);
    CreateView(Conn);
    CreateIndex(Conn);
}

void TTablolarDatabase::DropIndexes(TBaseDataModule& Conn) {
    for (const IndexSpec& ix : kIndexes)
        DropIndex(Conn, ix.name, FTablePrefix + ix.table, ix.columns);
}

void TTablolarDatabase::CreateIndex(TBaseDataModule& Conn) {
    for (const IndexSpec& ix : kIndexes)
        CheckIndex(Conn, FTablePrefix + ix.name, FTablePrefix + ix.table, ix.columns);
}

void TFireBirdTables::DropIndex(TBaseDataModule& Conn, const QString& ixName,
                                const QString& tblName, const QString&) {
    try {
        SendMessage(tblName + " Tablosu İçin " + ixName + " Siliniyor...");
        TQuery q(&Conn);
        q.SQL.append("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME  = " +
                     QuotedSQL(ixName));
        q.Open();
        // Drops only when the count query returned a row with a positive count.
        if (q.RecordCount() > 0 && q.Rows[0][0].toInt() > 0) Conn.Execute("Drop Index " + ixName);
    } catch (const velora::Exception&) {
        // A missing or busy index is no reason to stop the check.
    }
}

void TFireBirdTables::CheckIndex(TBaseDataModule& Conn, const QString& ixName,
                                 const QString& tblName, const QString& fld) {
    SendMessage(tblName + " Tablosu İçin " + ixName + " İndexi Kontrol Ediliyor...");
    // Dropping first means the index is rebuilt on the given columns even when one of that name
    // exists.
    DropIndex(Conn, ixName, tblName, fld);
    // Unlike the drop, this statement is outside any try, so a failure here reaches the caller.
    Conn.Execute("Create Index " + ixName + " ON " + tblName + "(" + fld + ")");
}

void TFireBirdTables::CreateGenerators(TBaseDataModule& Conn) {
    for (const char* table : {"TBLBARKOD", "TBLBIRIMLER", "TBLSTOKLAR"})
        CreateGenerator(Conn, table);
}

void TFireBirdTables::CreateGenerator(TBaseDataModule& Conn, const QString& TName) {
    try {
        Conn.Execute("CREATE GENERATOR " + TName + "_GEN;");
        Conn.Execute("SET GENERATOR " + TName + "_GEN TO 0;");
    } catch (const velora::Exception&) {
        // It exists already and keeps its value.
    }
    // The trigger fills ID from the generator, stepping it by 1, only when an insert leaves ID
    // null; an explicit ID is stored as given.
    try {
        Conn.Execute("CREATE TRIGGER " + TName + "_BI FOR " + TName +
                     " ACTIVE BEFORE INSERT POSITION 0 AS " + " BEGIN " +
                     "   if (NEW.ID is NULL) then NEW.ID = GEN_ID(" + TName + "_GEN, 1); " +
                     "  END ");
    } catch (const velora::Exception&) {
        // It exists already and stays.
    }
}

// The pointer points into DS.Fields; for a TQuery it goes stale once Close clears those fields.
const TFieldDef* FindField(const TDataSet& DS, const QString& FName) {
    const int i = DS.FieldIndex(FName);
    return i < 0 ? nullptr : &DS.Fields[i];
}

QString FieldTypeToText(const QString& FName, const TBaseField* F, sserverType FserverType,
                        TBaseTable& DBTbl, bool bAddAutoIncField, bool bAddDefValue) {
    // A null field or a field of any kind other than fkData gives an empty text.
    if (!F || F->fKind != fkData) return {};
    const bool firebird = FserverType == sserverType::ssFirebird;
    QString text;
    switch (F->fType) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
            // For example BARKOD, size 20, on Firebird gives BARKOD VARCHAR(20) and finally ends
            // with ";" and CR LF; other servers also get the table's collation.
            text = FName + " VARCHAR(" + QString::number(F->fSize) + ") ";
            if (!firebird) text += ' ' + DBTbl.CollateString;
            break;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
            text = FName + " INTEGER";
            break;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
            // Precision is always 18: SATKDV with 4 decimals gives SATKDV, the table's
            // DecimalText, then (18, 4).
            text = FName + ' ' + DBTbl.DecimalText + "(18, " + QString::number(F->fDecimal) + ")";
            break;
        case ftAutoInc:
            // The auto-increment clause is added only off Firebird and only when asked; Firebird
            // gets a plain INTEGER.
            text = !firebird && bAddAutoIncField
                       ? FName + " INTEGER NOT NULL " + DBTbl.AutoIncString()
                       : FName + " INTEGER ";
            break;
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            text = FName + ' ' + DBTbl.DateTimeStr + ' ';
            break;
        case ftMemo:
        case ftFmtMemo:
        case ftWideMemo:
            text = FName + ' ' + DBTbl.TextString();
            if (!firebird) text += ' ' + DBTbl.CollateString;
            break;
        case ftBoolean:
            text = FName + ' ' + DBTbl.BooleanStr;
            break;
        case ftBlob:
            text = FName + ' ' + DBTbl.PictureString();
            break;
        default:
            return {};
    }
    // A default is added only on request and when not blank; text defaults are quoted, others are
    // inserted as written.
    if (bAddDefValue && !F->fDefValue.trimmed().isEmpty()) {
        const bool textType =
            F->fType == ftString || F->fType == ftFixedChar || F->fType == ftWideString;
        text += " DEFAULT " + (textType ? QuotedSQL(F->fDefValue) : F->fDefValue);
    }
    return text + ";\r\n";
}

void CheckTable(TBaseDataModule& Conn, TBaseTable& t, const QString& TBLName,
                TTablolarDatabase& FTableDB) {
    // Lines is cleared so the script holds only this table's changes.
    t.Lines.clear();
    // The name is matched in any letter case against the snapshot that CheckTables took.
    const bool present =
        std::any_of(FTableDB.FTableNames.cbegin(), FTableDB.FTableNames.cend(),
                    [&](const QString& n) { return n.compare(TBLName, Qt::CaseInsensitive) == 0; });
    const sserverType kind = FTableDB.FserverType;
    const bool firebird = kind == sserverType::ssFirebird;
    if (!present) {
        // A missing table is created whole from the builder's list and run as one statement; no
        // ALTER step follows.
        t.CreateTableSQL(true);
        Conn.Execute(t.Text());
        return;
    }
    TQuery existing(&Conn);
    // At most one row is fetched, since only the result's column descriptions are compared.
    existing.SQL.append(t.LimitedSelect("Select * from " + TBLName, 1));
    existing.Open();
    for (int i = 0; i < t.FieldList().Count(); ++i) {
        const TBaseField* f = t.FieldList().Items(i);
        const TFieldDef* column = FindField(existing, f->fName);
        if (!column) {
            // A missing column is added; defaults and auto-increment are written only for servers
            // other than Firebird.
            t.Lines.append(" ALTER TABLE " + TBLName + " ADD " +
                           FieldTypeToText(f->fName, f, kind, t, !firebird, !firebird));
            continue;
        }
        // On Firebird the word TYPE goes between the column name and its type, as in ALTER COLUMN
        // BARKOD TYPE VARCHAR(20); an alter never sets a default.
        const QString alter =
            " ALTER TABLE " + TBLName + " ALTER COLUMN " +
            FieldTypeToText(f->fName + (firebird ? " TYPE " : ""), f, kind, t, !firebird, false);
        // Text columns are only widened: an existing size 15 against a wanted 20 gives an alter,
        // while 30 against 20 falls through to the type test, which skips equal types.
        if ((f->fType == ftString || f->fType == ftWideString) && column->size != f->fSize &&
            column->size < f->fSize)
            t.Lines.append(alter);
        else if (f->fType == column->type && f->fType != ftString)
            continue;
        else
            t.Lines.append(alter);
    }
    // The script runs statement by statement; one that the server refuses does not stop the others.
    for (const QString& statement : t.Text().split(';')) {
        if (statement.trimmed().isEmpty()) continue;
        try {
            Conn.Execute(statement);
        } catch (const velora::Exception&) {
        }
    }
}
