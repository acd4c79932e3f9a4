/*
 * Draws a keypad of owner-placed keys and turns a press and release on the same key into Click.
 * pressed_ links the mouse handlers to the painter: a press sets it to the key under the point, a
 * move off that key clears it, and a release clears it and clicks only when the release lands on
 * that same key. Click may type the key's text into the focused widget, then calls OnKeyClick with
 * the index.
 */
#include "platform/touchkeys/TouchKeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TTouchKeyboard::TTouchKeyboard(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_AcceptTouchEvents);  // touches arrive as synthesized mouse presses
    setFocusPolicy(Qt::NoFocus);             // touching a key leaves the focus where it was
}

void TTouchKeyboard::ClearKeys() {
    keys_.clear();
    // pressed_ is a position in keys_, so it is reset with them.
    pressed_ = -1;
    update();
}

int TTouchKeyboard::AddKey(const TTouchKey& key) {
    keys_.append(key);
    update();
    // Keys are only appended or cleared all together, so this index stays valid until ClearKeys.
    return int(keys_.size()) - 1;
}

void TTouchKeyboard::SetKeyColor(int index, const QColor& color) {
    keys_[index].Color = color;
    update();
}

int TTouchKeyboard::KeyAt(const QPoint& p) const {
    // Searched from the last key back, so where keys overlap the one added later wins, the same
    // key painting draws on top.
    for (int i = int(keys_.size()) - 1; i >= 0; --i) {
        const TTouchKey& k = keys_[i];
        if (QRect(k.X, k.Y, k.Width, k.Height).contains(p)) return i;
    }
    return -1;
}

void TTouchKeyboard::Click(int index) {
    if (index < 0 || index >= keys_.size()) return;
    const TTouchKey& key = keys_[index];
    if (key.AutoPost && !key.KeyString.isEmpty())
        if (QWidget* target = QApplication::focusWidget()) {
            // A key press with key code 0 that carries only the text, delivered at once; no
            // release event follows.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key.KeyString);
            QApplication::sendEvent(target, &press);
        }
    if (OnKeyClick) OnKeyClick(this, index);
}

void TTouchKeyboard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().window());
    for (int i = 0; i < keys_.size(); ++i) {
        const TTouchKey& k = keys_[i];
        const QRectF face = QRectF(k.X, k.Y, k.Width, k.Height).adjusted(2, 2, -2, -2);
        QColor color = k.Color.isValid() ? k.Color : normal_;
        // The pressed key is drawn 50% lighter; every border is a darker shade of the face.
        if (i == pressed_) color = color.lighter(150);
        p.setPen(QPen(color.darker(160), 1));
        p.setBrush(color);
        p.drawRoundedRect(face, 6, 6);
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(face, Qt::AlignCenter, k.Caption);
    }
}

void TTouchKeyboard::mousePressEvent(QMouseEvent* event) {
    pressed_ = KeyAt(event->position().toPoint());
    update();
}

void TTouchKeyboard::mouseMoveEvent(QMouseEvent* event) {
    // Leaving the key cancels the press; coming back onto it does not arm it again.
    if (pressed_ >= 0 && KeyAt(event->position().toPoint()) != pressed_) {
        pressed_ = -1;
        update();
    }
}

void TTouchKeyboard::mouseReleaseEvent(QMouseEvent* event) {
    // The state is cleared before Click, so the key draws released even if OnKeyClick rebuilds the
    // keys.
    const int index = pressed_;
    pressed_ = -1;
    update();
    if (index >= 0 && KeyAt(event->position().toPoint()) == index) Click(index);
}
