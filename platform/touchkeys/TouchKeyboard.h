#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

// One key of the on-screen keypad, placed by its owner in keypad pixels.
struct TTouchKey {
    int KeyValue = 0;   // what the owner switches on
    QString Caption;    // shown on the key
    QString KeyString;  // the text the key would type when AutoPost is on
    int X = 0, Y = 0, Width = 0, Height = 0;
    QColor Color;           // the key's face; invalid: the keypad's normal key colour
    bool AutoPost = false;  // on: a touch also types KeyString into the focused control
};

// A numeric keypad made for fingers: keys laid out by their owner, drawn large, answering a
// touch with the key's index. Keys react on release inside the key they were pressed on, so a
// finger sliding off a key cancels it.
class TTouchKeyboard : public QWidget {
    Q_OBJECT

public:
    explicit TTouchKeyboard(QWidget* parent = nullptr);

    void ClearKeys();
    int AddKey(const TTouchKey& key);  // its index
    int KeyCount() const { return int(keys_.size()); }
    const TTouchKey& Key(int index) const { return keys_.at(index); }
    void SetKeyColor(int index, const QColor& color);
    // The colour of a key whose own colour is not set.
    QColor NormalKeyColor() const { return normal_; }
    // The index of the key at a point of the keypad; -1 where there is none.
    int KeyAt(const QPoint& p) const;
    // What a touch on the key does: types its KeyString when it posts, then raises OnKeyClick.
    void Click(int index);

    std::function<void(QObject* Sender, int Index)> OnKeyClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QList<TTouchKey> keys_;
    QColor normal_{0x3a, 0x40, 0x48};
    int pressed_ = -1;  // the key under the finger, drawn pressed
};
