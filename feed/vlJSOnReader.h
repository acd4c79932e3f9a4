#pragma once

#include <rapidjson/document.h>

#include "feed/dataRead.h"

// The listener whose payloads are JSON objects: the bytes are decoded (a byte-order mark
// chooses UTF-8 or UTF-16, else the 8-bit code page), parsed with every number kept as the
// literal text it was written as, and handed over. Anything but an object ends the connection.
class TVLJSOnReader : public TVLDataReader {
public:
    void processStream(const QByteArray& M) override;
    virtual void processJSON(const rapidjson::Value& J);

    // The payload as text, by its byte-order mark or the 8-bit code page.
    static QString decode(const QByteArray& bytes);
};
