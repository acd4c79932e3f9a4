#pragma once

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QPixmap>
#include <QSize>

// The glyph of a product cell, made from a row's picture bytes as the grid always made it: a
// 32-bit image of the given size filled with pure blue, the picture stretched into it inside a
// one-pixel frame, the top-left pixel black. No bytes, or bytes no decoder reads (JPEG, PNG,
// BMP, GIF and whatever else Qt's image plug-ins know), give an image filled black: an empty face.
struct TCellGlyph {
    QImage image;
    bool empty = true;
};
TCellGlyph MakeCellGlyph(const QByteArray& picture, QSize size);

// Decoded, scaled glyphs by their picture bytes and size, so that a page seen before is shown
// again without decoding a picture. Keyed by content: a catalogue import that replaces a
// picture makes a new entry, never a stale one. User-interface thread only.
class TGlyphCache {
public:
    explicit TGlyphCache(qsizetype maxBytes = qsizetype(96) << 20) : cache_(maxBytes) {}

    struct Glyph {
        QPixmap pixmap;
        bool empty = true;
    };
    Glyph glyph(const QByteArray& picture, QSize size);
    void clear() { cache_.clear(); }

private:
    struct Key {
        QByteArray picture;  // shares the row's bytes, no copy
        QSize size;
        bool operator==(const Key& o) const { return size == o.size && picture == o.picture; }
    };
    friend size_t qHash(const Key& k, size_t seed) {
        return qHashMulti(seed, k.picture, k.size.width(), k.size.height());
    }
    QCache<Key, Glyph> cache_;  // cost: bytes held
};
