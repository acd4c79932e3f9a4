#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

#include "platform/report/Report.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace velora::report {
class Designer;
}

// The settings window: the scale's serial line, its script file and the label printer, read
// from the settings file when shown and written back by "KAYDET". Modal; OK when saved.
class TayarlarForm : public QDialog {
    Q_OBJECT

public:
    explicit TayarlarForm(QWidget* parent = nullptr);

    // The system's printers in its own order, and its default; replaceable in tests.
    std::function<QStringList()> Printers;
    std::function<QString()> DefaultPrinter;
    // Where a failed write is told; a message box unless replaced.
    std::function<void(const QString&)> ShowError;
    // Picks the script file starting from a path; the empty text when cancelled.
    std::function<QString(const QString&)> PickFile;
    // Shows the label designer modally; replaceable in tests.
    std::function<void(velora::report::Designer&)> RunDesigner;

    // The label with the sample values, as "Dizayn" opens it.
    velora::report::Report frxReport;
    void Button1Click();  // "Dizayn"

    void FormShow();
    void BitBtn1Click();  // "KAYDET"
    void pcScriptFileNamePropertiesButtonClick();

    QTabWidget* pages;
    QLineEdit *pPortName, *pBaudRate, *pDataBit, *pStopBit, *pcScriptFileName;
    QComboBox* prnCombo;
    QPushButton *kaydet, *dizayn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList printers_;
};
