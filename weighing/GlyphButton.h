#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A picture button for fingers: a rounded face with a glyph and a caption, plus the integer tag
// and hint text its handlers read. A glyph marked empty draws no picture, only the face.
class TGlyphButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit TGlyphButton(QWidget* parent = nullptr);

    int Tag = 0;
    QString Hint = QStringLiteral("0");  // kept for the handlers, never shown

    // The glyph at its own size; drawn centred, shrunk to fit a smaller face. Its one-pixel
    // frame is never drawn, the way the frame colour counts as transparent.
    void setGlyph(const QPixmap& glyph, bool empty);
    const QPixmap& glyph() const { return glyph_; }
    bool glyphEmpty() const { return glyphEmpty_; }

    QColor Face{0x2b, 0x30, 0x36};

    QSize sizeHint() const override { return {75, 50}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap glyph_;
    bool glyphEmpty_ = true;
};
