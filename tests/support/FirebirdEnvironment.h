#pragma once

#include <gtest/gtest.h>

#include "localdb/fireBirdDataMod.h"

// Stops the embedded database engine once every test has run, so that its threads are gone
// before the process ends (the leak checker cannot stop them while they run).
class FirebirdEnvironment : public testing::Environment {
public:
    void TearDown() override { ShutdownFirebird(); }
};

inline testing::Environment* const firebirdEnvironment =
    testing::AddGlobalTestEnvironment(new FirebirdEnvironment);
