#pragma once

#include <rapidjson/document.h>

#include "localdb/DataSet.h"

// The conversion of a JSON array into the rows of a staging table, by the rules the catalogue
// import relies on: members matched by exact name, nested arrays flattened, null stays null,
// text / integer / double / bytes read from a value's text (a number's literal as written).
struct StagingColumn {
    const char* name;
    TFieldType type;  // ftWideString, ftInteger, ftFloat or ftBlob
    int size;         // characters of a text column
};

TDataSet StagingTable(std::initializer_list<StagingColumn> columns);

// Appends one row per element of member `name` of `object`. Throws "JSON Value Uninformed." for
// a missing member, "Invalid class typecast" for one that is not an array of objects, and the
// staging table's and number reader's errors for values the columns cannot take.
void ConvertArray(const rapidjson::Value& object, const char* name, TDataSet& table);
