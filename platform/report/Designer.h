#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace velora::report {

class Report;
class DesignCanvas;

// The label designer, modal: the label drawn to scale with its sample values, objects added,
// selected, moved and resized by mouse or finger, their properties edited beside it, a variable
// inserted into a text, the label size set, a preview, save and save as.
class Designer : public QDialog {
    Q_OBJECT

public:
    Designer(Report& report, QWidget* parent = nullptr);
    ~Designer() override;

    // Asks where to save when the template has no file yet; the empty text when cancelled.
    std::function<QString()> AskFileName;
    QString suggestedFileName = QStringLiteral("ETIKET.FR3");  // where that dialog starts
    // Where a failure is told; a message box unless replaced.
    std::function<void(const QString&)> ShowError;

    DesignCanvas* canvas() const { return canvas_; }
    void addObject(int kind);  // a ReportObject::Kind
    void deleteSelected();
    void insertVariable(const QString& name);
    bool save();  // false when cancelled or failed
    bool saveAs();
    void preview();

private:
    Report& report_;
    DesignCanvas* canvas_;
    QDoubleSpinBox *pageWidth_, *pageHeight_, *x_, *y_, *w_, *h_, *fontSize_, *lineWidth_;
    QLineEdit* text_;
    QCheckBox *bold_, *showText_;
    QComboBox *align_, *rotation_, *symbology_;
    bool loading_ = false;  // the panel is being filled from the selection

    QWidget* buildProperties();
    void showSelection();
    void applyProperties();
};

}  // namespace velora::report
