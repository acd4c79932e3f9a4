#pragma once

#include <QByteArray>
#include <QImage>

struct CatalogueSize {
    int stock = 0, units = 0, barcodes = 0;
    bool pictures = false;   // stock rows get a JPEG of about 20 kB ...
    int picturesEvery = 10;  // ... one in this many
};

// A synthetic, realistic catalogue message as UTF-8 JSON text: Turkish product names and
// groups, units such as KG and ADET, EAN-13 barcodes with their check digits.
QByteArray makeCatalogue(const CatalogueSize& size);

// A drawn picture as a photograph's JPEG: grain of up to ±grain in every pixel (seeded, so the
// same picture gives the same bytes), then encoded at the given quality.
QByteArray photoJpeg(QImage image, quint32 seed, int grain, int quality);
