/*
 * Paints a touch button entirely by hand. It fills its rectangle with the parent's window colour,
 * draws a rounded face that turns lighter while pressed, draws the inside of the glyph without its
 * one-pixel frame, centred and shrunk only when it does not fit, and then draws the caption
 * word-wrapped on top.
 */
#include "weighing/GlyphButton.h"

#include <QPainter>

TGlyphButton::TGlyphButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);  // a touch must not take the focus from the PLU field
    // This promises that paintEvent covers every pixel, which is why it first fills the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGlyphButton::setGlyph(const QPixmap& glyph, bool empty) {
    glyph_ = glyph;
    // A null pixmap is handled like an empty glyph, so only the face is drawn.
    glyphEmpty_ = empty || glyph.isNull();
    update();
}

void TGlyphButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), parentWidget() ? parentWidget()->palette().window() : palette().window());
    p.setRenderHint(QPainter::Antialiasing);
    const QColor face = isDown() ? Face.lighter(160) : Face;
    p.setPen(QPen(face.lighter(130), 1));
    p.setBrush(face);
    // The half-pixel inset puts the 1-pixel pen on pixel centres, so the outline stays sharp.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    // A glyph of 2 pixels or less has nothing left once its frame is cut away.
    if (!glyphEmpty_ && glyph_.width() > 2 && glyph_.height() > 2) {
        const QRect inner(1, 1, glyph_.width() - 2, glyph_.height() - 2);
        const QRect room = rect().adjusted(3, 3, -3, -3);
        QSize size = inner.size();
        // The glyph is only ever shrunk, never enlarged. On a 75×50 button the room is 69×44, so a
        // 98×78 inside becomes 55×44, keeping its aspect.
        if (size.width() > room.width() || size.height() > room.height())
            size.scale(room.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), size);
        target.moveCenter(room.center());
        // Smooth scaling is used only when the picture is actually resized; otherwise it is copied
        // pixel for pixel.
        p.setRenderHint(QPainter::SmoothPixmapTransform, size != inner.size());
        p.drawPixmap(target, glyph_, inner);
    }
    if (!text().isEmpty()) {
        p.setPen(palette().buttonText().color());
        p.setFont(font());
        p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextWordWrap, text());
    }
}
