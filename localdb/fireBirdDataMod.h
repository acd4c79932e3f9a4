#pragma once

#include "localdb/BaseDataMod.h"

// The data module for the local Firebird file: opens it (creating it and its folders when
// missing) with the login of section DATABASE, then runs the start-up check.
class TfireBirdDM : public TBaseDataModule {
public:
    TfireBirdDM();

    // Throws when the file cannot be opened or created, naming the file and the reason.
    void ConnectToDB(const QString& DBName);

    sserverType InternalGetServerType() const override { return sserverType::ssFirebird; }
    bool TableExists(const QString& tName) override;
    bool IndexExists(const QString& TN) override;
    virtual void checkDB() {}

    const QString& DBName() const { return FDBName; }

protected:
    QString FDBName;
};

// Stops the embedded engine's threads; for the end of a process, after every module is gone.
void ShutdownFirebird();

// Creates an empty Firebird database file (page size 4096, Windows-1254 texts); the Qt driver
// cannot. Throws with the engine's message.
void CreateFirebirdDatabase(const QString& path, const QString& user, const QString& password);
