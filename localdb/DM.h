#pragma once

#include "localdb/fireBirdDataMod.h"

// The terminal's data module: its start-up check brings the catalogue tables up to date.
class TDataMod : public TfireBirdDM {
public:
    void checkDB() override;
};
