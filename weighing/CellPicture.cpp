/*
 * Turns a product row's picture bytes into the glyph image of a grid cell, and keeps pixmaps of
 * glyphs already made. TGlyphCache::glyph looks up the pair of bytes and size. On a miss it calls
 * MakeCellGlyph, converts the result to a pixmap, and inserts it at a cost of image bytes plus
 * picture bytes.
 */
#include "weighing/CellPicture.h"

#include <QPainter>

TCellGlyph MakeCellGlyph(const QByteArray& picture, QSize size) {
    // expandedTo keeps the image at least 1×1, so a zero size from an unlaid-out panel still gives
    // a valid image.
    TCellGlyph glyph{QImage(size.expandedTo({1, 1}), QImage::Format_ARGB32), true};
    QImage decoded;
    if (!picture.isEmpty()) decoded = QImage::fromData(picture);
    if (decoded.isNull()) {
        glyph.image.fill(Qt::black);
        return glyph;
    }
    glyph.image.fill(QColor(0, 0, 255));
    // A 100×80 glyph gets an inner rectangle of 98×78 at (1,1). At 2 pixels or less it is invalid
    // and the glyph stays plain blue.
    const QRect inner(1, 1, size.width() - 2, size.height() - 2);
    if (inner.isValid()) {
        QPainter p(&glyph.image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(inner,
                    decoded.scaled(inner.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    glyph.image.setPixel(0, 0, qRgb(0, 0, 0));
    glyph.empty = false;
    return glyph;
}

TGlyphCache::Glyph TGlyphCache::glyph(const QByteArray& picture, QSize size) {
    const Key key{picture, size};
    if (const Glyph* hit = cache_.object(key)) return *hit;
    const TCellGlyph made = MakeCellGlyph(picture, size);
    auto* entry = new Glyph{QPixmap::fromImage(made.image), made.empty};
    // Copied before insert because QCache may delete the entry at once, when its cost exceeds the
    // cache's whole limit.
    const Glyph result = *entry;
    // A 100×80 ARGB32 glyph costs 32000 bytes plus the size of the picture.
    cache_.insert(key, entry, made.image.sizeInBytes() + picture.size());
    return result;
}
