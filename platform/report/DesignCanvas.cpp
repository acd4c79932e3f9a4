/*
 * Shows the report's label scaled to fit the widget and outlines each object. The pointer or the
 * arrow keys then edit the selected object's millimetre rectangle in place. pixelsPerMm and
 * labelRect are recomputed from the widget size on every call, so toDevice and toMm stay inverse
 * to each other across resizes. A press chooses between resizing, moving and selecting, and
 * records the starting point. Moves then change report_.objects directly and emit objectChanged
 * for the property panel.
 */
#include "platform/report/DesignCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "platform/report/Report.h"

namespace velora::report {

namespace {

constexpr double kMargin = 16;  // pixels around the label
constexpr double kHandle = 14;  // the corner handle, big enough for a finger

// Rounds to a tenth of a millimetre: 5.14 becomes 5.1 and 5.16 becomes 5.2.
double snap(double mm) {
    return std::round(mm * 10) / 10;
}

}  // namespace

DesignCanvas::DesignCanvas(Report& report, QWidget* parent) : QWidget(parent), report_(report) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(360, 260);
    setAttribute(Qt::WA_AcceptTouchEvents);
}

// Any index outside the object list clears the selection. The signal is emitted even when the
// index is unchanged.
void DesignCanvas::select(int index) {
    selected_ = index >= 0 && index < report_.objects.size() ? index : -1;
    update();
    emit selectionChanged();
}

double DesignCanvas::pixelsPerMm() const {
    const QSizeF page = report_.pageMm;
    return std::max(0.1, std::min((width() - 2 * kMargin) / page.width(),
                                  (height() - 2 * kMargin) / page.height()));
}

QRectF DesignCanvas::labelRect() const {
    const double s = pixelsPerMm();
    QRectF r(0, 0, report_.pageMm.width() * s, report_.pageMm.height() * s);
    r.moveCenter(QRectF(rect()).center());
    return r;
}

QRectF DesignCanvas::toDevice(const QRectF& mm) const {
    const double s = pixelsPerMm();
    const QPointF origin = labelRect().topLeft();
    return QRectF(origin + mm.topLeft() * s, mm.size() * s);
}

QPointF DesignCanvas::toMm(const QPointF& p) const {
    return (p - labelRect().topLeft()) / pixelsPerMm();
}

// A kHandle square centred on the rectangle's bottom-right corner, so half of it lies outside the
// object.
QRectF DesignCanvas::handle(const QRectF& device) const {
    return QRectF(device.bottomRight() - QPointF(kHandle / 2, kHandle / 2),
                  QSizeF(kHandle, kHandle));
}

void DesignCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x5a, 0x60, 0x68));
    const QRectF label = labelRect();
    report_.paintPage(p, report_.designPage(), label);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < report_.objects.size(); ++i) {
        const QRectF r = toDevice(report_.objects[i].mm).normalized();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(i == selected_ ? QColor(0x1e, 0x88, 0xe5) : QColor(0, 0, 0, 40),
                      i == selected_ ? 2 : 1, Qt::DashLine));
        p.drawRect(r.adjusted(-1, -1, 1, 1));
        if (i == selected_)
            p.fillRect(handle(toDevice(report_.objects[i].mm)), QColor(0x1e, 0x88, 0xe5));
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus();
    const QPointF pos = event->position();
    drag_ = Drag::None;
    // The selected object's handle is tested before any object, so a press on it resizes even
    // where another object lies above it.
    if (selected_ >= 0 && handle(toDevice(report_.objects[selected_].mm)).contains(pos)) {
        drag_ = Drag::Resize;
    } else {
        int hit = -1;
        // Later objects in the list are painted last, so the search runs from the end to find the
        // topmost one. The 4-pixel slack makes zero-height lines possible to hit.
        for (int i = int(report_.objects.size()) - 1; i >= 0 && hit < 0; --i)
            if (toDevice(report_.objects[i].mm).normalized().adjusted(-4, -4, 4, 4).contains(pos))
                hit = i;
        select(hit);
        if (hit >= 0) drag_ = Drag::Move;
    }
    if (selected_ >= 0) {
        // Both drag kinds work from these start values rather than from the previous move, so
        // snapping never adds up error. For example, a start x of 2.0 and a drag of 3.14 mm give
        // 5.14, snapped to 5.1.
        grabMm_ = toMm(pos);
        startMm_ = report_.objects[selected_].mm;
    }
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ == Drag::None || selected_ < 0) return;
    const QPointF delta = toMm(event->position()) - grabMm_;
    QRectF& mm = report_.objects[selected_].mm;
    if (drag_ == Drag::Move)
        mm.moveTopLeft(QPointF(snap(startMm_.x() + delta.x()), snap(startMm_.y() + delta.y())));
    else
        mm.setSize(QSizeF(std::max(0.0, snap(startMm_.width() + delta.x())),
                          std::max(0.0, snap(startMm_.height() + delta.y()))));
    update();
    emit objectChanged();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent*) {
    drag_ = Drag::None;
}

void DesignCanvas::keyPressEvent(QKeyEvent* event) {
    if (selected_ < 0) return QWidget::keyPressEvent(event);
    QRectF& mm = report_.objects[selected_].mm;
    // Arrow steps are not snapped: Shift moves 1 mm, otherwise the step is 0.1 mm.
    const double step = event->modifiers() & Qt::ShiftModifier ? 1 : 0.1;
    switch (event->key()) {
        case Qt::Key_Left:
            mm.translate(-step, 0);
            break;
        case Qt::Key_Right:
            mm.translate(step, 0);
            break;
        case Qt::Key_Up:
            mm.translate(0, -step);
            break;
        case Qt::Key_Down:
            mm.translate(0, step);
            break;
        default:
            return QWidget::keyPressEvent(event);
    }
    update();
    emit objectChanged();
}

}  // namespace velora::report
