/*
 * Checks MakeCellGlyph and TGlyphCache. A picture in any format Qt decodes is stretched to the
 * requested size inside a blue frame, and undecodable bytes give an empty glyph. The cache returns
 * the same pixmap for equal bytes at an equal size.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "weighing/CellPicture.h"

namespace {

QByteArray encoded(const char* format) {
    // A plain green 40×30 image, so after stretching the pixel in the middle is still clearly
    // green, even after JPEG loss.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(0, 200, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace

TEST(CellPicture, AnyFormatQtReadsIsStretchedInsideABlueFrame) {
    for (const char* format : {"JPG", "PNG", "BMP"}) {
        SCOPED_TRACE(format);
        const TCellGlyph glyph = MakeCellGlyph(encoded(format), {100, 50});
        ASSERT_FALSE(glyph.empty);
        EXPECT_EQ(glyph.image.size(), QSize(100, 50));
        EXPECT_EQ(glyph.image.pixel(0, 0), qRgb(0, 0, 0));      // top-left set black
        EXPECT_EQ(glyph.image.pixel(99, 49), qRgb(0, 0, 255));  // the frame
        EXPECT_EQ(glyph.image.pixel(0, 49), qRgb(0, 0, 255));   // bottom-left: the clear colour
        const QColor inside = glyph.image.pixelColor(50, 25);
        EXPECT_GT(inside.green(), 150);
        EXPECT_LT(inside.blue(), 60);
    }
}

TEST(CellPicture, NoPictureOrAnUnreadableOneGivesAnEmptyFace) {
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("not a picture"), encoded("PNG").left(40)}) {
        const TCellGlyph glyph = MakeCellGlyph(bytes, {20, 10});
        EXPECT_TRUE(glyph.empty);
        EXPECT_EQ(glyph.image.pixel(0, 9), qRgb(0, 0, 0));
        EXPECT_EQ(glyph.image.pixel(19, 0), qRgb(0, 0, 0));
    }
}

TEST(CellPicture, TheCacheKnowsAPictureByItsBytesAndSize) {
    TGlyphCache cache;
    const QByteArray png = encoded("PNG");
    const auto first = cache.glyph(png, {60, 40});
    // A deep copy of the bytes, so a cache hit must come from comparing content and not from
    // sharing the array.
    const auto again = cache.glyph(QByteArray(png.constData(), png.size()), {60, 40});
    EXPECT_EQ(first.pixmap.cacheKey(), again.pixmap.cacheKey());  // not decoded twice
    // A different size or different bytes each give a new pixmap.
    EXPECT_NE(cache.glyph(png, {80, 40}).pixmap.cacheKey(), first.pixmap.cacheKey());
    EXPECT_NE(cache.glyph(encoded("BMP"), {60, 40}).pixmap.cacheKey(), first.pixmap.cacheKey());
}
