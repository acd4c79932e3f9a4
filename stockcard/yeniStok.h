#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The stock card as the window edits it.
struct TStokKart {
    QString FStokKodu, FCinsi, FBirimAdi, FBarkod, FGrup, FAltGrup;
    QString FKod1, FKod2, FKod3, FKod4, FKod5;
    long double FSatisFiyati = 0;
    int FKDV = 0;
    bool FKDVDahil = false;
};

// The statements of the stock card window against the back office's SQL Server, byte for byte.
// Texts go in as string literals with every single quote doubled.
namespace yeniStokSQL {
QString Literal(const QString& text);
QString Lists();
QString StokExists(const QString& barkod);
QString FindStok(const QString& barkod);
QString EditLookup(const QString& barkod);
QString AddNewStok(const TStokKart& C);
QString EditStok(int SK, int BK, const TStokKart& C);
// The price in general number format with a point: up to 15 significant digits.
QString Price(long double price);
}  // namespace yeniStokSQL

// The clerk's window: scan or type a barcode, see the card, "Kaydet" writes a new card and its
// unit row or the changes. Every failure is shown with its own text and the window stays usable.
class TyeniStokForm : public QWidget {
    Q_OBJECT

public:
    explicit TyeniStokForm(QWidget* parent = nullptr);
    ~TyeniStokForm() override;

    TStokKart FStokKart;

    // Where failures are shown; a message box unless replaced (tests replace it).
    std::function<void(const QString&)> ShowError;
    // The ODBC connection string; by default built from section SERVER of VELORA.DAT.
    std::function<QString()> ConnectionString;

    void connBeforeConnect();
    void FormShow();
    void barkodKeyUp(int key);
    void BitBtn2Click();
    bool stokExists();
    void findStok();
    void addNewStok(const TStokKart& C);
    void editStok(const TStokKart& C);

    // The connection string that section SERVER of a settings file names (FreeTDS over ODBC).
    static QString SettingsConnectionString(const QString& settingsFile);

    QLineEdit *stokKodu, *Cinsi, *KDV, *barkod, *satisFiyati;
    QCheckBox* kdvDahil;
    QComboBox *birim, *grup, *altgrup, *ok1, *ok2, *ok3, *ok4, *ok5;
    QPushButton *BitBtn2, *BitBtn1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString connectionName_;
    QSqlDatabase conn();
    QSqlQuery query(const QString& sql);  // executed, or raising with the server's text
    void guarded(const std::function<void()>& handler);
    void showCard();
};
