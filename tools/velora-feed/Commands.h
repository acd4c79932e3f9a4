#pragma once

#include <QByteArray>
#include <QStringList>

// The commands of the back office's feed tool; each returns the process's exit status.
int sendCommand(const QStringList& args);
int makeCommand(const QStringList& args);

struct CatalogueSize {
    int stock = 0, units = 0, barcodes = 0;
    bool pictures = false;  // one stock row in ten gets a JPEG of about 20 kB
};
// A synthetic, realistic catalogue message as UTF-8 JSON text.
QByteArray makeCatalogue(const CatalogueSize& size);
