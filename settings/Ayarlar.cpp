/*
 * Builds the settings dialog with a scale tab (serial line fields and script file) and a printing
 * tab (label printer and the label designer button). Every key lives in section TERAZI of
 * ReaderWriter(): FormShow reloads all fields on each show, and BitBtn1Click writes them back when
 * KAYDET is pressed. The system printer list, the default printer, error display, the file picker
 * and the designer run all go through the std::function hooks set in the constructor, so each can
 * be replaced after construction and before the dialog is shown.
 */
#include "settings/Ayarlar.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "label/WeighedLabel.h"
#include "platform/Exception.h"
#include "platform/report/Designer.h"
#include "settings/vlTools.h"

namespace {

// The one section every key of this dialog is read from and written to, including the printer key
// YAZICI.
const QString kTerazi = QStringLiteral("TERAZI");

// Makes a fixed-width line edit whose object name is the member's name, parented to the tab page.
QLineEdit* field(QWidget* parent, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFixedWidth(323);
    return edit;
}

}  // namespace

TayarlarForm::TayarlarForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Ayarlar"));
    resize(631, 479);
    QFont f = font();
    f.setPixelSize(17);
    setFont(f);
    // Default hooks; any of them may be replaced after construction and before the first show.
    Printers = [] { return QPrinterInfo::availablePrinterNames(); };
    DefaultPrinter = [] { return QPrinterInfo::defaultPrinterName(); };
    ShowError = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
    RunDesigner = [](velora::report::Designer& designer) { designer.exec(); };
    PickFile = [this](const QString& start) {
        return QFileDialog::getOpenFileName(this, QString(), start);
    };

    pages = new QTabWidget(this);
    auto* terazi = new QWidget;
    auto* form = new QFormLayout(terazi);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setContentsMargins(24, 24, 24, 24);
    form->setVerticalSpacing(14);
    pPortName = field(terazi, QStringLiteral("pPortName"));
    pBaudRate = field(terazi, QStringLiteral("pBaudRate"));
    pDataBit = field(terazi, QStringLiteral("pDataBit"));
    pStopBit = field(terazi, QStringLiteral("pStopBit"));
    pcScriptFileName = field(terazi, QStringLiteral("pcScriptFileName"));
    // The path changes only through the folder action, which stores an absolute path.
    pcScriptFileName->setReadOnly(true);  // chosen, never typed
    QAction* pick = pcScriptFileName->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                                QLineEdit::TrailingPosition);
    pick->setToolTip(QStringLiteral("…"));
    // The trailing folder icon opens PickFile, starting from the current path.
    connect(pick, &QAction::triggered, this, [this] { pcScriptFileNamePropertiesButtonClick(); });
    form->addRow(QStringLiteral("Port"), pPortName);
    form->addRow(QStringLiteral("Baud Rate"), pBaudRate);
    form->addRow(QStringLiteral("Data Bit"), pDataBit);
    form->addRow(QStringLiteral("Stop Bit"), pStopBit);
    form->addRow(QStringLiteral("Terazi Dosyası"), pcScriptFileName);
    pages->addTab(terazi, QStringLiteral("Terazi"));

    auto* yazdirma = new QWidget;
    auto* column = new QVBoxLayout(yazdirma);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(new QLabel(QStringLiteral("Yazıcı"), yazdirma));
    prnCombo = new QComboBox(yazdirma);  // a choice from the list only
    prnCombo->setObjectName(QStringLiteral("prnCombo"));
    QFont big = prnCombo->font();
    big.setPixelSize(20);
    prnCombo->setFont(big);
    column->addWidget(prnCombo);
    dizayn = new QPushButton(QStringLiteral("Dizayn"), yazdirma);
    dizayn->setFixedSize(159, 103);
    // Only velora::Exception is caught and shown through ShowError; any other exception leaves the
    // handler.
    connect(dizayn, &QPushButton::clicked, this, [this] {
        try {
            Button1Click();
        } catch (const velora::Exception& e) {
            ShowError(e.message());
        }
    });
    column->addWidget(dizayn);
    column->addStretch();
    pages->addTab(yazdirma, QStringLiteral("Yazdırma"));
    // The dialog opens on the printing tab (index 1), not the scale tab.
    pages->setCurrentIndex(1);

    kaydet = new QPushButton(QStringLiteral("KAYDET"), this);
    kaydet->setFixedSize(177, 49);
    connect(kaydet, &QPushButton::clicked, this, [this] {
        try {
            BitBtn1Click();
        } catch (const velora::Exception& e) {
            ShowError(e.message());  // still OK: the scale restarts with what the file holds
        }
        // accept() runs after a failed write too, once ShowError has returned.
        accept();
    });
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 24, 24, 22);
    root->addWidget(pages, 1);
    root->addWidget(kaydet, 0, Qt::AlignHCenter);
}

// FormShow runs after the base handler on every show, so reopening the dialog re-reads the file
// and the printer list.
void TayarlarForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TayarlarForm::FormShow() {
    printers_ = Printers();
    prnCombo->clear();
    prnCombo->addItems(printers_);
    TBaseReaderWriter& rw = ReaderWriter();
    // With no YAZICI key, the system default printer is looked for instead.
    const QString stored = rw.ReadString(kTerazi, QStringLiteral("YAZICI"), DefaultPrinter());
    // The first printer equal to the stored name, ignoring case, is chosen: stored "hp" selects
    // "HP". With no match or no printers, index stays -1 and the combo shows no selection.
    int index = -1;
    for (int i = 0; i < printers_.size() && index < 0; ++i)
        if (printers_[i].compare(stored, Qt::CaseInsensitive) == 0) index = i;
    prnCombo->setCurrentIndex(index);
    pPortName->setText(rw.ReadString(kTerazi, QStringLiteral("PORT"), QStringLiteral("COM4")));
    pBaudRate->setText(rw.ReadString(kTerazi, QStringLiteral("BAUDRATE"), QStringLiteral("9600")));
    pDataBit->setText(rw.ReadString(kTerazi, QStringLiteral("DATABIT"), QStringLiteral("8")));
    pStopBit->setText(rw.ReadString(kTerazi, QStringLiteral("STOPBIT"), QStringLiteral("1")));
    pcScriptFileName->setText(rw.ReadString(kTerazi, QStringLiteral("SCRIPTFILENAME"), QString()));
}

void TayarlarForm::BitBtn1Click() {
    TBaseReaderWriter& rw = ReaderWriter();
    // With no selection, an empty printer name is written.
    rw.WriteString(kTerazi, QStringLiteral("YAZICI"),
                   prnCombo->currentIndex() >= 0 ? prnCombo->currentText() : QString());
    // The four line settings are written exactly as typed; nothing checks that they are numbers.
    rw.WriteString(kTerazi, QStringLiteral("PORT"), pPortName->text());
    rw.WriteString(kTerazi, QStringLiteral("BAUDRATE"), pBaudRate->text());
    rw.WriteString(kTerazi, QStringLiteral("DATABIT"), pDataBit->text());
    rw.WriteString(kTerazi, QStringLiteral("STOPBIT"), pStopBit->text());
    rw.WriteString(kTerazi, QStringLiteral("SCRIPTFILENAME"), pcScriptFileName->text());
}

void TayarlarForm::pcScriptFileNamePropertiesButtonClick() {
    const QString chosen = PickFile(pcScriptFileName->text());
    // A cancelled picker returns empty text, which keeps the previous path.
    if (!chosen.isEmpty()) pcScriptFileName->setText(QFileInfo(chosen).absoluteFilePath());
}

// Prepares frxReport for the selected printer (empty name when none is selected) with the sample
// values. It then runs the designer on it, suggesting the template path as the file name. The
// local designer lives until RunDesigner returns, which by default is when the modal exec ends.
void TayarlarForm::Button1Click() {
    WeighedLabel::Prepare(frxReport,
                          prnCombo->currentIndex() >= 0 ? prnCombo->currentText() : QString(),
                          WeighedLabel::Sample());
    velora::report::Designer designer(frxReport, this);
    designer.suggestedFileName = WeighedLabel::TemplatePath();
    RunDesigner(designer);
}
