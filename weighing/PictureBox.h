#pragma once

#include <QPainter>
#include <QPixmap>
#include <QWidget>

// The selected product's picture, drawn as large as its box allows without distorting it,
// frame included, on the box's own background.
class TPictureBox : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    void setPixmap(const QPixmap& pixmap) {
        pixmap_ = pixmap;
        update();
    }
    const QPixmap& pixmap() const { return pixmap_; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (pixmap_.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QRect target(QPoint(), pixmap_.size().scaled(size(), Qt::KeepAspectRatio));
        target.moveCenter(rect().center());
        p.drawPixmap(target, pixmap_);
    }

private:
    QPixmap pixmap_;
};
