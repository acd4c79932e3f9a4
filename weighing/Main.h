#pragma once

#include <QEvent>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include "localdb/Query.h"
#include "platform/report/Report.h"
#include "weighing/CellPicture.h"
#include "weighing/Handover.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class TDataMod;
class TGlyphButton;
class TNVKTerazi;
class TPictureBox;
class TayarlarForm;
namespace velora::report {
class Designer;
}
class TProductCell;
class TTouchKeyboard;
class TVLTeraziReader;

// The weighing terminal's one full-screen window: tare, weight, unit price and amount in four
// panels, the product grid with its group bar and page bar, the selected product, the PLU field
// and the keypad; the scale link and the catalogue listener feed it from their own threads.
//
// Threads: everything here runs on the user-interface thread. Weights and import progress are
// handed over from the scale's and the connections' threads through a THandover, in order and
// without those threads waiting; FKG, FDara, FFiyat and FReadDara are touched on this thread only.
class TmainForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelCount = 20;  // product cells, and rows per page
    static constexpr QEvent::Type WM_CREATETERAZI = QEvent::Type(QEvent::User + 1);
    static constexpr int kCreateTeraziDelayMs = 150;

    // Creates the window, opens the local database and posts WM_CREATETERAZI. Failures go to
    // showError, a message box when none is given.
    explicit TmainForm(std::function<void(const QString&)> showError = {},
                       QWidget* parent = nullptr);
    // Stops the scale link and the listener before the database goes with the window.
    ~TmainForm() override;

    // Where failures reach the operator: a message box unless replaced (tests replace it).
    std::function<void(const QString&)> ShowError;
    // Asks for a product name to search for; an empty text when cancelled.
    std::function<QString()> AskCinsi;

    // Shows the settings window modally and gives its result; replaceable in tests.
    std::function<int(TayarlarForm&)> RunSettings;
    // Shows the label designer modally; replaceable in tests.
    std::function<void(velora::report::Designer&)> RunDesigner;

    // State read by the label and the settings window.
    QString FYazici;
    int FBirimID = 0;
    int FStokID = 0;
    int FCurIndex = 0;
    bool FReadDara = false;
    double FKG = 0;
    double FDara = 0;
    double FFiyat = 0;

    std::unique_ptr<TDataMod> DataMod;
    std::unique_ptr<TNVKTerazi> FNVKTerazi;
    std::unique_ptr<TVLTeraziReader> FNVKDataReader;
    TQuery urunQ;

    // Start-up and shut-down, in their order.
    void FormCreate();
    void FormShow();
    void WMCreateTerazi();
    void createTerazi();
    void createReader();
    void FormDestroy();
    // True once WMCreateTerazi ran every step.
    bool Started() const { return started_; }

    // The weighing display.
    void onKgChange(double KG);
    void onReadStr(QString& S);
    void setTutarLabel();

    // The product grid.
    void createGroups();
    void OnGrupButtonClick(TGlyphButton* Sender);
    void createButtons();
    void updateButtons();
    void OnNavigate(TGlyphButton* Sender);
    void OnButtonClick(TGlyphButton* Sender);
    void BitBtn2Click();

    // The weighed-item label: prepared from the selection and the weighing, then printed or
    // shown. A label that cannot be made (no template, a weight the barcode cannot hold, an
    // expression of the template) is refused with a message.
    velora::report::Report frxReport;
    void loadReport();
    void Button1Click();  // design
    void Button2Click();  // print
    void Button3Click();  // preview

    // The settings button: after "KAYDET" the scale link starts anew and the printer is re-read.
    void BitBtn1Click();

    // The keypad, the PLU lookup and the tare key.
    void createKeyb();
    void keybKeyClick(QObject* Sender, int Index);
    void findPlu();

    // The catalogue listener's events, on this thread.
    void startDataReading();
    void ReadStatus(const QString& Status);
    void ReadFinish();

    // The statements of the grid.
    static QString ProductStatement();
    static QString GroupStatement(const QString& group);
    static QString SearchStatement();  // parameter :CINSI
    static QString PluStatement();     // parameter :PLU
    static QString SelectionStatement(int birimId, const QString& stokId);
    // A cell's price text: VAT rate rounded half to even, two decimals, " TL / " and the unit.
    static QString CellPriceText(double kdv, double satisFiyati, const QString& birimAdi);

    // Controls, by their names.
    QLabel *daraLabel, *agirlik, *fiyatLabel, *tutarLabel;
    QStackedWidget* Notebook1;
    QWidget* grupPanel;
    QLabel* Label12;
    QProgressBar* importProgress;  // the "( R / N )" of the status texts
    QWidget* urunPanel;
    QList<TProductCell*> cells;
    QList<TGlyphButton*> pageButtons;  // "<<", "<", ">", ">>"
    TGlyphButton *BitBtn1, *BitBtn2;
    TGlyphButton *printButton, *labelMenuButton;
    TPictureBox* secUrun;
    QLabel* secUrunLbl;
    QLineEdit* pluEdit;
    TTouchKeyboard* keyb;

    // The DARA key's index in the keypad.
    static constexpr int kDaraKey = 13;

signals:
    // Each text the status line shows while a catalogue import runs, in order.
    void statusShown(const QString& text);

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    THandoverPtr handover_;
    TGlyphCache glyphs_;
    QGridLayout* grupLayout_ = nullptr;
    QList<TGlyphButton*> grupButtons_;
    bool shown_ = false;
    bool started_ = false;

    void buildLayout();
    QWidget* buildTopStrip();
    QWidget* buildRightColumn();
    QWidget* buildProductArea();
    QWidget* buildLabelRow(QWidget* parent);
    // Prepares the label and builds its pages; raises why when there is none to print.
    void prepareLabel();
    // Runs a handler; an error is shown with its own text and ends the handler there.
    bool guarded(const std::function<void()>& handler);
    void showStatus(const QString& text);
    void readYazici();
    // Closes and frees the scale link; errors while closing are ignored.
    void freeTerazi();
    // Makes urunQ a new selection and shows its first page.
    void showSelection(const QString& statement, const QString& param = {},
                       const QVariant& value = {});
};
