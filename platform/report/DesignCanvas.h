#pragma once

#include <QWidget>

namespace velora::report {

class Report;

// The label drawn to scale for editing. A touch selects the topmost object under it; dragging
// moves it, dragging its corner handle resizes it; positions snap to a tenth of a millimetre.
class DesignCanvas : public QWidget {
    Q_OBJECT

public:
    explicit DesignCanvas(Report& report, QWidget* parent = nullptr);

    int selected() const { return selected_; }
    void select(int index);
    double pixelsPerMm() const;
    QPointF toMm(const QPointF& p) const;

signals:
    void selectionChanged();
    void objectChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Report& report_;
    int selected_ = -1;
    enum class Drag { None, Move, Resize } drag_ = Drag::None;
    QPointF grabMm_;  // where the drag began, in millimetres
    QRectF startMm_;  // the object's place when it began

    QRectF labelRect() const;
    QRectF toDevice(const QRectF& mm) const;
    QRectF handle(const QRectF& device) const;
};

}  // namespace velora::report
