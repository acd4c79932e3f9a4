#include "localdb/DM.h"

#include <QFileInfo>

#include "localdb/TablolarDatabase.h"
#include "platform/Exception.h"

void TDataMod::checkDB() {
    if (!connected() || FDBName.isEmpty()) return;
    TFireBirdTable builder;
    TFireBirdTables schema;
    schema.FserverType = builder.FServerType;
    if (!QFileInfo::exists(FDBName)) return;
    // The program starts with whatever schema the database has when a step fails.
    try {
        schema.CheckTables(*this, builder);
    } catch (const velora::Exception&) {
    }
    try {
        schema.CreateGenerators(*this);
    } catch (const velora::Exception&) {
    }
}
