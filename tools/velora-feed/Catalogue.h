#pragma once

#include <QByteArray>

struct CatalogueSize {
    int stock = 0, units = 0, barcodes = 0;
    bool pictures = false;   // stock rows get a JPEG of about 20 kB ...
    int picturesEvery = 10;  // ... one in this many
};

// A synthetic, realistic catalogue message as UTF-8 JSON text: Turkish product names and
// groups, units such as KG and ADET, EAN-13 barcodes with their check digits.
QByteArray makeCatalogue(const CatalogueSize& size);
