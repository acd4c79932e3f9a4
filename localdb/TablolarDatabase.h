#pragma once

#include <QStringList>
#include <functional>

#include "localdb/BaseDataMod.h"
#include "localdb/DBTools.h"

using TOnMessageEvent = std::function<void(void* Sender, const QString& Msg)>;
using TOnFinishEvent = std::function<void(void* Sender)>;
using TOnStartEvent = std::function<void(void* Sender)>;

// The catalogue's tables as the program expects them, and the check that brings a database
// into line: missing tables created, missing columns added, narrow ones widened, indexes rebuilt.
class TTablolarDatabase {
public:
    virtual ~TTablolarDatabase() = default;

    TOnMessageEvent OnMessage;
    TOnFinishEvent OnFinish;  // never raised
    TOnStartEvent OnStart;    // never raised
    QString FDBName;
    QString FSubeTableName;
    QString FSchemaName;
    QString FTablePrefix;
    QStringList FTableNames;  // during CheckTables only
    sserverType FserverType = sserverType::ssNone;

    void CheckTables(TBaseDataModule& Conn, TBaseTable& DBBaseTable);
    virtual void ReadSchemaName() { FSchemaName.clear(); }
    virtual void DropIndex(TBaseDataModule& Conn, const QString& ixName, const QString& tblName,
                           const QString& fld) = 0;
    virtual void CheckIndex(TBaseDataModule& Conn, const QString& ixName, const QString& tblName,
                            const QString& fld) = 0;
    void SendMessage(const QString& msg);

    void CreateTBLBARKODFields(TBaseTable& DBBaseTable);
    void CreateTBLBIRIMLERFields(TBaseTable& DBBaseTable);
    void CreateTBLSTOKLARFields(TBaseTable& DBBaseTable);

protected:
    void CheckTBLBARKODTable(TBaseDataModule& Conn, TBaseTable& DBBaseTable);
    void CheckTBLBIRIMLERTable(TBaseDataModule& Conn, TBaseTable& DBBaseTable);
    void CheckTBLSTOKLARTable(TBaseDataModule& Conn, TBaseTable& DBBaseTable);
    void DropIndexes(TBaseDataModule& Conn);
    void CreateIndex(TBaseDataModule& Conn);
    void CreateView(TBaseDataModule&) {}
};

class TFireBirdTables : public TTablolarDatabase {
public:
    TFireBirdTables() { FserverType = sserverType::ssFirebird; }

    void DropIndex(TBaseDataModule& Conn, const QString& ixName, const QString& tblName,
                   const QString& fld) override;
    void CheckIndex(TBaseDataModule& Conn, const QString& ixName, const QString& tblName,
                    const QString& fld) override;
    void CreateGenerator(TBaseDataModule& Conn, const QString& TName);
    void CreateGenerators(TBaseDataModule& Conn);
};

// Creates the table when missing, else adds and adjusts its columns by the builder's list.
void CheckTable(TBaseDataModule& Conn, TBaseTable& DBBaseTable, const QString& TBLName,
                TTablolarDatabase& FTableDB);
// The first result column of that name (letter case ignored), or null.
const TFieldDef* FindField(const TDataSet& DS, const QString& FName);
// The column text of an ALTER statement, ending in ";" and CR LF; empty for none.
QString FieldTypeToText(const QString& FName, const TBaseField* F, sserverType FserverType,
                        TBaseTable& DBTbl, bool bAddAutoIncField, bool bAddDefValue);
