/*
 * Tests the stock card code. yeniStokSQL builds T-SQL batches that add or edit a card and its unit
 * row, and TyeniStokForm builds its ODBC connection string from the settings file. The form itself
 * is driven against SQLite through ODBC and, when an environment variable names one, against a
 * real SQL Server. Batches are compared as full text, so quoting, cut lengths and CRLF separators
 * are all fixed here. The window tests replace ConnectionString and ShowError with lambdas, so the
 * form uses the test database and collects its errors.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include "stockcard/yeniStok.h"
#include "support/Printers.h"
#include "support/TestFolder.h"

namespace {

// The name contains a quote, the group has non-ASCII letters and the price has a fraction, to
// exercise escaping and number formatting.
TStokKart card() {
    TStokKart c;
    c.FStokKodu = "ST1";
    c.FCinsi = "O'Neil Peynir";
    c.FBirimAdi = "KG";
    c.FBarkod = "8690000000012";
    c.FGrup = QString::fromUtf8("ŞARKÜTERİ");
    c.FAltGrup = "PEYNIR";
    c.FKod1 = "A";
    c.FKDV = 8;
    c.FKDVDahil = true;
    c.FSatisFiyati = 12.5L;
    return c;
}

}  // namespace

TEST(yeniStokSQL, NewCardBatch) {
    // Each new number is one more than its table's largest KARTNO, or 1 on an empty table; FGrup
    // goes to ETKENMADDE, FAltGrup to GRUPADI, KDVDahil to 1 and the price to SATISFIYATI1.
    EXPECT_EQ(yeniStokSQL::AddNewStok(card()),
              "Declare @SK Int, @BK Int\r\n"
              "Set @SK = ISNULL((Select MAX(KARTNO) FROM TBLSTOKLAR), 0) + 1\r\n"
              "Set @BK = ISNULL((Select MAX(KARTNO) FROM TBLBIRIMLEREX), 0) + 1\r\n"
              "INSERT INTO TBLSTOKLAR(    "
              "CINSI,STOKKODU,KOD1,KOD2,KOD3,KOD4,KOD5,KDV,KDVDAHIL,ANABIRIM,    "
              "KARTNO,ALTSEVIYE,USTSEVIYE,GIREN,CIKAN,ISTIHBARAT,KAYITTARIHI,DELETED,    "
              "RESIM,STOKTIPI,SATF1DTARIH,SATF2DTARIH,SATF3DTARIH,SATF4DTARIH,    "
              "ETKENMADDE,TEDARIKCI,MALIYET,GRUPADI,ISLEMUYARISI,UYARIACIKLAMA, KDVGRUBU)  SELECT "
              "CONVERT(NVARCHAR(50), "
              "'O''Neil Peynir'),'ST1','A','','','','',8,1,@BK,@SK,0, 0, 0, 0, NULL,GETDATE(),0, "
              "NULL,0,GETDATE(),"
              "GETDATE(),GETDATE(),GETDATE()," +
                  QString::fromUtf8("'ŞARKÜTERİ'") +
                  ",0,0,'PEYNIR','','',0\r\n"
                  "INSERT INTO TBLBIRIMLEREX(   KARTNO,STOKID,KAYITTARIHI,   "
                  "BARKOD,BIRIMADI,CARPAN,EN,BOY,YUKSEKLIK,   "
                  "SATISFIYATI1,SATISFIYATI2,SATISFIYATI3,   "
                  "SATISFIYATIPB1,SATISFIYATIPB2,SATISFIYATIPB3,   "
                  "ALISFIYATI1,ALISFIYATI2,ALISFIYATI3,ALISFIYATI4,   "
                  "ALISFIYATIPB1,ALISFIYATIPB2,ALISFIYATIPB3,ALISFIYATIPB4)  "
                  "SELECT @BK, @SK, "
                  "GETDATE(),'8690000000012','KG',1,0,0,0,12.5,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n");
}

TEST(yeniStokSQL, CutLengthsAndEmptyBarcode) {
    TStokKart c = card();
    // On insert the name is cut to 100 characters and the sub-group to 32; an empty barcode is
    // written as ''.
    c.FCinsi = QString(120, 'n');
    c.FBarkod.clear();
    c.FAltGrup = QString(40, 'a');
    const QString batch = yeniStokSQL::AddNewStok(c);
    EXPECT_TRUE(batch.contains("CONVERT(NVARCHAR(50), '" + QString(100, 'n') + "'),"))
        << batch.toStdString();
    EXPECT_TRUE(batch.contains(",0,0,'" + QString(32, 'a') + "','','',0\r\n"));
    EXPECT_TRUE(batch.contains("SELECT @BK, @SK, GETDATE(),'','KG',1,"));
    EXPECT_TRUE(yeniStokSQL::EditStok(1, 2, c).contains("   CINSI = '" + QString(120, 'n') +
                                                        "',\r\n"));  // not cut
}

TEST(yeniStokSQL, EditBatchAndLookups) {
    EXPECT_EQ(
        yeniStokSQL::EditStok(0, 7, card()),
        QString::fromUtf8(
            "Declare @SK Int, @BK Int\r\nSet @SK = 0\r\nSet @BK = 7\r\nUPDATE TBLSTOKLAR SET\r\n"
            "   CINSI = 'O''Neil Peynir',\r\n   STOKKODU = 'ST1',\r\n   KOD1 = 'A',\r\n   KOD2 = "
            "'',\r\n"
            "   KOD3 = '',\r\n   KOD4 = '',\r\n   KOD5 = '',\r\n   KDV = 8,\r\n   KDVDAHIL = 1,\r\n"
            "   ETKENMADDE = 'ŞARKÜTERİ',\r\n   GRUPADI = 'PEYNIR'\r\nWHERE KARTNO = @SK\r\n"
            "UPDATE TBLBIRIMLEREX SET\r\n  BIRIMADI = 'KG',\r\n  SATISFIYATI1 = 12.5\r\n"
            "WHERE KARTNO = @BK\r\n"));
    // Quotes in a barcode are doubled, as in every other string value.
    EXPECT_EQ(yeniStokSQL::StokExists("86'9"),
              "Select COUNT(*) from TBLBIRIMLEREX WHERE BARKOD = '86''9'");
    EXPECT_TRUE(yeniStokSQL::FindStok("1").endsWith(" \r\n WHERE B.BARKOD = '1'"));
    // Price prints plain decimals with no exponent or trailing zeros, so 0.1 + 0.2 as long double
    // prints "0.3".
    EXPECT_EQ(yeniStokSQL::Price(1234567.125L), "1234567.125");
    EXPECT_EQ(yeniStokSQL::Price(0.1L + 0.2L), "0.3");
}

TEST(TyeniStokForm, SettingsNameTheServerWithoutInjection) {
    TestFolder folder;
    // With no settings file the defaults are localhost, VELORA and sa with an empty password. Each
    // value is wrapped in braces and an inner '}' doubled, so "a;b}c" becomes {a;b}}c} and its ';'
    // cannot end the field.
    EXPECT_EQ(
        TyeniStokForm::SettingsConnectionString(folder.file("VELORA.DAT")),
        "DRIVER={FreeTDS};SERVER={localhost};DATABASE={VELORA};UID={sa};PWD={};MARS_Connection=Yes;"
        "ClientCharset=UTF-8");
    folder.write("VELORA.DAT", "[SERVER]\r\nSERVER=backoffice\\SQL\r\nPASSWORD=a;b}c\r\n");
    EXPECT_TRUE(TyeniStokForm::SettingsConnectionString(folder.file("VELORA.DAT"))
                    .contains("SERVER={backoffice\\SQL};"));
    EXPECT_TRUE(TyeniStokForm::SettingsConnectionString(folder.file("VELORA.DAT"))
                    .contains("PWD={a;b}}c};"));
}

namespace {

// The window against SQLite's ODBC driver with the back office's two tables: the read paths are
// plain SQL; the T-SQL batches fail there.
struct StockCardWindow : testing::Test {
    TestFolder folder;
    QString connection;
    QStringList errors;
    std::unique_ptr<TyeniStokForm> form;

    void SetUp() override {
        connection = "DRIVER={SQLite3};Database=" + folder.file("office.db");
        {
            // The setup connection is scoped so its handle is released before removeDatabase drops
            // the name.
            QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "setup");
            db.setDatabaseName(connection);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // Card 1 owns barcode 8690000000012; unit row 555 points at STOKID 99, which has no
            // card.
            for (const char* sql :
                 {"CREATE TABLE TBLSTOKLAR (KARTNO INTEGER, STOKKODU TEXT, CINSI TEXT, ETKENMADDE "
                  "TEXT, GRUPADI TEXT, "
                  "KOD1 TEXT, KOD2 TEXT, KOD3 TEXT, KOD4 TEXT, KOD5 TEXT, KDV INTEGER, KDVDAHIL "
                  "INTEGER)",
                  "CREATE TABLE TBLBIRIMLEREX (KARTNO INTEGER, STOKID INTEGER, BARKOD TEXT, "
                  "BIRIMADI TEXT, SATISFIYATI1 REAL)",
                  "INSERT INTO TBLSTOKLAR VALUES (1, 'ST1', 'Beyaz Peynir', 'SARKUTERI', 'PEYNIR', "
                  "'K1', NULL, NULL, NULL, "
                  "NULL, 8, 1)",
                  "INSERT INTO TBLBIRIMLEREX VALUES (1, 1, '8690000000012', 'KG', 12.5)",
                  "INSERT INTO TBLBIRIMLEREX VALUES (2, 99, '555', 'ADET', 3)"})
                EXPECT_TRUE(q.exec(sql)) << sql;
        }
        QSqlDatabase::removeDatabase("setup");
        form = std::make_unique<TyeniStokForm>();
        form->ConnectionString = [this] { return connection; };
        form->ShowError = [this](const QString& e) { errors << e; };
        form->show();
    }
};

}  // namespace

TEST_F(StockCardWindow, ShowFillsTheListsAndFindShowsTheCard) {
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // Showing the form fills the group and unit lists from the tables, and KDV starts at "0".
    EXPECT_EQ(form->grup->currentText(), "SARKUTERI");
    EXPECT_EQ(form->birim->count(), 2);
    EXPECT_EQ(form->KDV->text(), "0");
    EXPECT_FALSE(form->stokExists());  // an empty barcode never exists
    form->barkod->setText("8690000000012");
    // Releasing Enter in the barcode field runs the same lookup as findStok.
    QKeyEvent enter(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form->barkod, &enter);
    EXPECT_EQ(form->Cinsi->text(), "Beyaz Peynir");
    EXPECT_EQ(form->KDV->text(), "8");
    EXPECT_TRUE(form->kdvDahil->isChecked());
    // The price is shown with four decimals, and NULL code columns show as empty text.
    EXPECT_EQ(form->satisFiyati->text(), "12.5000");
    EXPECT_EQ(form->altgrup->currentText(), "PEYNIR");
    EXPECT_EQ(form->ok1->currentText(), "K1");
    EXPECT_EQ(form->ok2->currentText(), "");

    form->barkod->setText("555");  // a unit row whose card is missing: empty card values
    form->findStok();
    EXPECT_EQ(form->Cinsi->text(), "");
    EXPECT_EQ(form->KDV->text(), "0");
    form->barkod->setText("unknown");
    form->Cinsi->setText("kept");
    // An unknown barcode finds no row and leaves every field as it was.
    form->findStok();
    EXPECT_EQ(form->Cinsi->text(), "kept");
}

TEST_F(StockCardWindow, FailedSavesKeepTheirInput) {
    form->barkod->setText("999");
    form->Cinsi->setText("Yeni");
    form->KDV->setText("sekiz");
    form->BitBtn2->click();
    ASSERT_EQ(errors.size(), 1);
    // KDV is parsed as an integer before anything is sent; the failure goes to ShowError.
    EXPECT_EQ(errors[0], "'sekiz' is not a valid integer value");
    form->KDV->setText("8");
    form->satisFiyati->setText("12,5");  // the C locale's separator is the point
    form->BitBtn2->click();
    EXPECT_EQ(errors.value(1), "'12,5' is not a valid floating point value");
    form->satisFiyati->setText("12.5");
    form->BitBtn2->click();  // the T-SQL batch fails on SQLite: shown, nothing emptied
    // Each failed save adds exactly one error and empties no field.
    EXPECT_EQ(errors.size(), 3);
    EXPECT_EQ(form->barkod->text(), "999");
    EXPECT_EQ(form->Cinsi->text(), "Yeni");
}

TEST(StockCardServer, AgainstARealSqlServer) {
    const QString connection = qEnvironmentVariable("STELVIK_TEST_ODBC");
    // Runs only when STELVIK_TEST_ODBC is set.
    if (connection.isEmpty())
        GTEST_SKIP() << "set STELVIK_TEST_ODBC to an ODBC connection string of a test SQL Server";
    TyeniStokForm form;
    QStringList errors;
    form.ConnectionString = [&] { return connection; };
    form.ShowError = [&](const QString& e) { errors << e; };
    form.show();
    // The barcode is built from the current time in milliseconds, so each run adds a new card and
    // the lookup finds the one just saved.
    const QString code = "T" + QString::number(QDateTime::currentMSecsSinceEpoch());
    form.barkod->setText(code);
    form.Cinsi->setText("Deneme");
    form.KDV->setText("8");
    form.satisFiyati->setText("1.5");
    form.BitBtn2->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    form.barkod->setText(code);
    form.findStok();
    EXPECT_EQ(form.Cinsi->text(), "Deneme");
}
