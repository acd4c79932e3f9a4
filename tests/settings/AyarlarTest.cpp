/*
 * Tests TayarlarForm, the settings dialog, with the base directory moved to a TestFolder so its
 * Velora.Dat file is temporary. The fixture replaces the dialog's printer list, default printer
 * and error display with lambdas, and any shown error fails the test. Tests call FormShow to load
 * the fields, then save with kaydet or BitBtn1Click, or close with reject.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "settings/Ayarlar.h"
#include "settings/vlTools.h"
#include "support/Printers.h"
#include "support/TestFolder.h"

namespace {

struct SettingsWindow : testing::Test {
    TestFolder folder;
    // base is declared before form, so BaseDir points at the folder for the form's whole life;
    // members are destroyed in reverse order.
    ScopedBaseDir base{folder.path()};
    TayarlarForm form;

    void SetUp() override {
        form.Printers = [] { return QStringList{"PDF", "Etiket", "Ofis"}; };
        form.DefaultPrinter = [] { return QString("Etiket"); };
        form.ShowError = [](const QString& e) { ADD_FAILURE() << e.toStdString(); };
    }
    QString file() const { return QString::fromUtf8(folder.read("Velora.Dat")); }
};

}  // namespace

TEST_F(SettingsWindow, FirstOpeningShowsTheDefaultsAndKaydetWritesTheSixKeys) {
    form.FormShow();
    EXPECT_EQ(form.windowTitle(), "Ayarlar");
    EXPECT_EQ(form.pages->tabText(form.pages->currentIndex()), "Yazdırma");
    EXPECT_EQ(form.pPortName->text(), "COM4");
    EXPECT_EQ(form.pBaudRate->text(), "9600");
    EXPECT_EQ(form.pDataBit->text(), "8");
    EXPECT_EQ(form.pStopBit->text(), "1");
    EXPECT_EQ(form.pcScriptFileName->text(), "");
    EXPECT_TRUE(form.pcScriptFileName->isReadOnly());
    EXPECT_EQ(form.prnCombo->count(), 3);
    EXPECT_EQ(form.prnCombo->currentText(), "Etiket");
    // Showing the form reads settings but creates no file.
    EXPECT_FALSE(QFile::exists(folder.file("Velora.Dat")));

    form.kaydet->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const QString text = file();
    QStringList keys;
    // Keys are collected in file order, so the comparison also checks their order.
    for (const QString& line : text.split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts))
        if (line.contains('=')) keys << line.section('=', 0, 0);
    EXPECT_EQ(keys,
              (QStringList{"YAZICI", "PORT", "BAUDRATE", "DATABIT", "STOPBIT", "SCRIPTFILENAME"}));
    EXPECT_TRUE(text.contains("YAZICI=Etiket"));
}

TEST_F(SettingsWindow, AStoredPrinterIsFoundInAnyLetterCaseAndAGoneOneIsNotChosen) {
    struct Case {
        const char *stored, *selected;
    } cases[] = {{"ofis", "Ofis"}, {"PDF", "PDF"}, {"Eski Yazici", ""}};
    for (const Case& c : cases) {
        folder.write("Velora.Dat", QByteArray("[TERAZI]\nYAZICI=") + c.stored + "\n");
        form.FormShow();
        EXPECT_EQ(form.prnCombo->currentIndex() >= 0 ? form.prnCombo->currentText() : QString(),
                  c.selected);
    }
    // The last case leaves no printer selected, so saving stores YAZICI as an empty string rather
    // than the default "x".
    form.BitBtn1Click();  // a printer no longer installed is stored empty
    EXPECT_EQ(ReaderWriter().ReadString("TERAZI", "YAZICI", "x"), "");
}

TEST_F(SettingsWindow, TheScriptIsChosenNeverTypedAndClosingWritesNothing) {
    folder.write("scale.pas", "");
    form.FormShow();
    // An empty path from PickFile counts as a cancelled choice and leaves the field empty.
    form.PickFile = [](const QString&) { return QString(); };  // cancelled
    form.pcScriptFileNamePropertiesButtonClick();
    EXPECT_EQ(form.pcScriptFileName->text(), "");
    QString startedAt = "unset";
    form.PickFile = [&](const QString& start) {
        startedAt = start;
        return folder.file("scale.pas");
    };
    form.pcScriptFileNamePropertiesButtonClick();
    // No script was set before, so PickFile is given an empty start path.
    EXPECT_EQ(startedAt, "");
    EXPECT_EQ(form.pcScriptFileName->text(), folder.file("scale.pas"));

    form.reject();  // the window's close button
    EXPECT_FALSE(QFile::exists(folder.file("Velora.Dat")));
}
