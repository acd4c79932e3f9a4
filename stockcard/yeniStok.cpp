/*
 * Lets a user enter stock cards into a SQL Server database over ODBC with the FreeTDS driver.
 * yeniStokSQL builds the statement text, quoting every text value as a literal. Each form opens
 * its own named connection, reading the connection settings from VELORA.DAT each time the
 * connection opens. On show it fills the editable combos with the distinct values already in use.
 * Enter in the barcode field loads the card that has that barcode. Kaydet updates that card when
 * the barcode exists and otherwise inserts a new card with its unit row. velora::Exception errors
 * from these steps reach ShowError through guarded.
 */
#include "stockcard/yeniStok.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QVariant>

#include "platform/Exception.h"
#include "platform/files/FileNames.h"
#include "platform/ini/IniFile.h"
#include "platform/text/NumberFormat.h"

namespace yeniStokSQL {

namespace {
// Separates the statements of one batch.
const QString kCrLf = QStringLiteral("\r\n");
// Truncates to n characters before quoting, so doubled quotes do not count toward n: cut("ab'c",
// 3) gives 'ab'''.
QString cut(const QString& text, int n) {
    return Literal(text.left(n));
}
QString flag(bool b) {
    return b ? QStringLiteral("1") : QStringLiteral("0");
}
}  // namespace

// Doubles each single quote inside the quotes: O'Neil becomes 'O''Neil', and an empty text becomes
// ''.
QString Literal(const QString& text) {
    return '\'' + QString(text).replace('\'', QLatin1String("''")) + '\'';
}

// C locale, so the decimal separator is always "." whatever the system locale is.
QString Price(long double price) {
    return velora::text::floatToStr(double(price), QLocale::c());
}

// Each row is a value (KOD) with a tag (KNO) naming its list: 98 ETKENMADDE, 97 unit names, 99
// GRUPADI, 1 to 5 KOD1 to KOD5. DISTINCT works within each list only, and UNION ALL keeps a value
// that appears in several lists. KOD may be NULL.
QString Lists() {
    return QStringLiteral(
        "Select DISTINCT(ETKENMADDE) AS KOD, 98 AS KNO FROM TBLSTOKLAR  UNION ALL Select "
        "DISTINCT(BIRIMADI) AS KOD, 97 AS "
        "KNO FROM TBLBIRIMLEREX  UNION ALL Select DISTINCT(GRUPADI) AS KOD, 99 AS KNO FROM "
        "TBLSTOKLAR  UNION ALL Select "
        "DISTINCT(KOD1) AS KOD, 1 AS KNO FROM TBLSTOKLAR  UNION ALL Select DISTINCT(KOD2) AS KOD, "
        "2 AS KNO FROM "
        "TBLSTOKLAR  UNION ALL Select DISTINCT(KOD3) AS KOD, 3 AS KNO FROM TBLSTOKLAR  UNION ALL "
        "Select DISTINCT(KOD4) "
        "AS KOD, 4 AS KNO FROM TBLSTOKLAR  UNION ALL Select DISTINCT(KOD5) AS KOD, 5 AS KNO FROM "
        "TBLSTOKLAR ");
}

QString StokExists(const QString& barkod) {
    return "Select COUNT(*) from TBLBIRIMLEREX WHERE BARKOD = " + Literal(barkod);
}

// ETKENMADDE comes back as GRUPADI and GRUPADI as ALTGRUP, matching how AddNewStok and EditStok
// store the grup and altgrup fields. The LEFT JOIN still returns the unit row when it has no card.
QString FindStok(const QString& barkod) {
    return "Select \r\n   S.STOKKODU, S.CINSI, S.ETKENMADDE AS GRUPADI, S.GRUPADI AS ALTGRUP, \r\n "
           "S.KOD1, S.KOD2, "
           "S.KOD3, S.KOD4, S.KOD5, S.KDV, S.KDVDAHIL, \r\n B.BIRIMADI, B.SATISFIYATI1 \r\n from "
           "TBLBIRIMLEREX B \r\n "
           "LEFT OUTER JOIN TBLSTOKLAR S ON S.KARTNO = B.STOKID \r\n WHERE B.BARKOD = " +
           Literal(barkod);
}

QString EditLookup(const QString& barkod) {
    return "Select \r\n   S.KARTNO AS STOK, B.KARTNO AS BIRIM \r\n from TBLBIRIMLEREX B \r\n LEFT "
           "OUTER JOIN "
           "TBLSTOKLAR S ON S.KARTNO = B.STOKID \r\n WHERE B.BARKOD = " +
           Literal(barkod);
}

// One batch that takes the next keys as MAX(KARTNO)+1 of each table (1 for an empty table; 42 when
// the largest card is 41). The card's ANABIRIM and the unit's STOKID point at each other's new
// key.
QString AddNewStok(const TStokKart& C) {
    const QStringList card = {cut(C.FStokKodu, 50),
                              cut(C.FKod1, 64),
                              cut(C.FKod2, 64),
                              cut(C.FKod3, 64),
                              cut(C.FKod4, 64),
                              cut(C.FKod5, 64),
                              QString::number(C.FKDV),
                              flag(C.FKDVDahil),
                              "@BK",
                              "@SK"};
    // BARKOD, BIRIMADI, CARPAN, EN, BOY, YUKSEKLIK, SATISFIYATI1, then thirteen zero prices.
    const QStringList unit =
        QStringList{cut(C.FBarkod, 40),   cut(C.FBirimAdi, 16), "1", "0", "0", "0",
                    Price(C.FSatisFiyati)} +
        QStringList(13, QStringLiteral("0"));
    // The card values follow the column list one to one: card gives STOKKODU through KARTNO, after
    // which come the four zero counters, the dates and flags, FGrup into ETKENMADDE and FAltGrup
    // into GRUPADI. Cinsi is cut to 100 characters, then converted to NVARCHAR(50), so at most 50
    // characters are stored.
    return "Declare @SK Int, @BK Int" + kCrLf +  //
           "Set @SK = ISNULL((Select MAX(KARTNO) FROM TBLSTOKLAR), 0) + 1" + kCrLf +
           "Set @BK = ISNULL((Select MAX(KARTNO) FROM TBLBIRIMLEREX), 0) + 1" + kCrLf +
           "INSERT INTO TBLSTOKLAR(    "
           "CINSI,STOKKODU,KOD1,KOD2,KOD3,KOD4,KOD5,KDV,KDVDAHIL,ANABIRIM,    "
           "KARTNO,ALTSEVIYE,USTSEVIYE,GIREN,CIKAN,ISTIHBARAT,KAYITTARIHI,DELETED,    "
           "RESIM,STOKTIPI,SATF1DTARIH,SATF2DTARIH,SATF3DTARIH,SATF4DTARIH,    "
           "ETKENMADDE,TEDARIKCI,MALIYET,GRUPADI,ISLEMUYARISI,UYARIACIKLAMA, KDVGRUBU)  SELECT "
           "CONVERT(NVARCHAR(50), " +
           cut(C.FCinsi, 100) + ")," + card.join(',') +
           ",0, 0, 0, 0, NULL,GETDATE(),0, NULL,0,GETDATE(),GETDATE(),GETDATE(),GETDATE()," +
           cut(C.FGrup, 50) + ",0,0," + cut(C.FAltGrup, 32) + ",'','',0" + kCrLf +
           "INSERT INTO TBLBIRIMLEREX(   KARTNO,STOKID,KAYITTARIHI,   "
           "BARKOD,BIRIMADI,CARPAN,EN,BOY,YUKSEKLIK,   "
           "SATISFIYATI1,SATISFIYATI2,SATISFIYATI3,   "
           "SATISFIYATIPB1,SATISFIYATIPB2,SATISFIYATIPB3,   "
           "ALISFIYATI1,ALISFIYATI2,ALISFIYATI3,ALISFIYATI4,   "
           "ALISFIYATIPB1,ALISFIYATIPB2,ALISFIYATIPB3,ALISFIYATIPB4)  "
           "SELECT @BK, @SK, GETDATE()," +
           unit.join(',') + kCrLf;
}

// Updates the card with key SK and the unit row with key BK. Text values are quoted but not
// truncated, and the barcode itself is left unchanged.
QString EditStok(int SK, int BK, const TStokKart& C) {
    const QStringList lines = {
        "Declare @SK Int, @BK Int",
        "Set @SK = " + QString::number(SK),
        "Set @BK = " + QString::number(BK),
        "UPDATE TBLSTOKLAR SET",
        "   CINSI = " + Literal(C.FCinsi) + ",",
        "   STOKKODU = " + Literal(C.FStokKodu) + ",",
        "   KOD1 = " + Literal(C.FKod1) + ",",
        "   KOD2 = " + Literal(C.FKod2) + ",",
        "   KOD3 = " + Literal(C.FKod3) + ",",
        "   KOD4 = " + Literal(C.FKod4) + ",",
        "   KOD5 = " + Literal(C.FKod5) + ",",
        "   KDV = " + QString::number(C.FKDV) + ",",
        "   KDVDAHIL = " + flag(C.FKDVDahil) + ",",
        "   ETKENMADDE = " + Literal(C.FGrup) + ",",
        "   GRUPADI = " + Literal(C.FAltGrup),
        "WHERE KARTNO = @SK",
        "UPDATE TBLBIRIMLEREX SET",
        "  BIRIMADI = " + Literal(C.FBirimAdi) + ",",
        "  SATISFIYATI1 = " + Price(C.FSatisFiyati),
        "WHERE KARTNO = @BK",
    };
    return lines.join(kCrLf) + kCrLf;
}

}  // namespace yeniStokSQL

namespace {

// Wraps a value in braces and doubles any closing brace: pa}ss becomes {pa}}ss}.
QString odbcValue(const QString& value) {
    return '{' + QString(value).replace('}', QLatin1String("}}")) + '}';
}

}  // namespace

// Reads section SERVER of the given file with defaults VELORA, sa, an empty password and (local).
// "(local)" in any letter case is replaced by localhost.
QString TyeniStokForm::SettingsConnectionString(const QString& settingsFile) {
    const velora::ini::IniFile ini(settingsFile);
    const QString database = ini.readString("SERVER", "FIRMADATABASE", "VELORA");
    const QString user = ini.readString("SERVER", "USER", "sa");
    const QString password = ini.readString("SERVER", "PASSWORD", "");
    QString server = ini.readString("SERVER", "SERVER", "(local)");
    if (server.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        server = QStringLiteral("localhost");
    // Every value in braces, so that none can add attributes of its own to the connection.
    return "DRIVER={FreeTDS};SERVER=" + odbcValue(server) + ";DATABASE=" + odbcValue(database) +
           ";UID=" + odbcValue(user) + ";PWD=" + odbcValue(password) +
           ";MARS_Connection=Yes;ClientCharset=UTF-8";
}

// The window has a fixed size and every widget sits at an absolute position. ConnectionString
// looks up VELORA.DAT in the program's folder, ignoring letter case.
TyeniStokForm::TyeniStokForm(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Yeni Stok"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(600, 409);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    // The form's address in hex makes the connection name differ between live forms, so no two
    // forms share a Qt connection.
    connectionName_ = QStringLiteral("stelvik-%1").arg(quintptr(this), 0, 16);
    ShowError = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
    ConnectionString = [] {
        return SettingsConnectionString(
            velora::files::findIgnoringCase(QApplication::applicationDirPath() + "/VELORA.DAT"));
    };

    auto label = [this](const QString& text, int top) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(0, top, 94, 20);
    };
    // An empty caption adds no label; the barcode's label is placed separately.
    auto edit = [&](const QString& caption, int left, int top, int width, int height) {
        auto* e = new QLineEdit(this);
        e->setGeometry(left, top, width, height);
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(16);
        e->setFont(f);
        if (!caption.isEmpty()) label(caption, top + 4);
        return e;
    };
    // Editable, so a value that is not in the list can be typed, and currentText is what gets
    // saved.
    auto combo = [&](const QString& caption, int left, int top, int width) {
        auto* c = new QComboBox(this);
        c->setEditable(true);
        c->setGeometry(left, top, width, 29);
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(17);
        c->setFont(f);
        label(caption, top + 5);
        return c;
    };
    stokKodu = edit(QStringLiteral("Stok Kodu"), 100, 11, 477, 27);
    Cinsi = edit(QStringLiteral("Cinsi"), 100, 37, 477, 27);
    KDV = edit(QStringLiteral("KDV"), 100, 63, 389, 27);
    kdvDahil = new QCheckBox(QStringLiteral("Dahil"), this);
    kdvDahil->setGeometry(495, 69, 82, 17);
    birim = combo(QString::fromUtf8("Birim Adı"), 100, 89, 236);
    barkod = edit(QString(), 381, 92, 196, 27);
    auto* barkodLabel = new QLabel(QStringLiteral("Barkod"), this);
    barkodLabel->setGeometry(342, 97, 38, 17);
    satisFiyati = edit(QString::fromUtf8("Satış Fiyatı"), 100, 115, 477, 27);
    grup = combo(QString::fromUtf8("Grup Adı"), 100, 140, 477);
    altgrup = combo(QString::fromUtf8("Alt Grup Adı"), 100, 166, 477);
    ok1 = combo(QString::fromUtf8("1. Özel Kod"), 100, 192, 477);
    ok2 = combo(QString::fromUtf8("2. Özel Kod"), 100, 218, 477);
    ok3 = combo(QString::fromUtf8("3. Özel Kod"), 100, 244, 477);
    ok4 = combo(QString::fromUtf8("4. Özel Kod"), 100, 270, 477);
    ok5 = combo(QString::fromUtf8("5. Özel Kod"), 100, 298, 477);

    auto* bottom = new QWidget(this);
    bottom->setGeometry(0, 409 - 41, 600, 41);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                              QStringLiteral("Kaydet"), bottom);
    BitBtn2->setGeometry(600 - 2 * 125 - 8, 3, 125, 35);
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                              QString::fromUtf8("İptal"), bottom);
    BitBtn1->setGeometry(600 - 125 - 4, 3, 125, 35);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn2Click(); }); });
    // Key releases in the barcode field go through eventFilter.
    barkod->installEventFilter(this);
}

// The temporary handle from database() is destroyed before removeDatabase, so no handle to the
// connection is left when it is removed.
TyeniStokForm::~TyeniStokForm() {
    if (QSqlDatabase::contains(connectionName_)) {
        QSqlDatabase::database(connectionName_, false).close();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

// Shows the wait cursor while the handler runs and restores it on both paths. Only
// velora::Exception is caught, and it is shown only if ShowError is set.
void TyeniStokForm::guarded(const std::function<void()>& handler) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        handler();
    } catch (const velora::Exception& e) {
        QApplication::restoreOverrideCursor();
        if (ShowError) ShowError(e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
}

// The QODBC connection is registered once per name. The connection string is set again on every
// call, so edits to the settings file take effect at the next open.
void TyeniStokForm::connBeforeConnect() {
    if (!QSqlDatabase::contains(connectionName_))
        QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName_);
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    db.setDatabaseName(ConnectionString());
}

// An open connection is reused as it is. Otherwise the connection is configured and opened, and
// the driver's error text is thrown on failure.
QSqlDatabase TyeniStokForm::conn() {
    if (QSqlDatabase::contains(connectionName_)) {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen()) return db;
    }
    connBeforeConnect();  // the settings are read each time the connection opens
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.open()) throw velora::Exception(db.lastError().text());
    return db;
}

// Runs one statement or batch and throws with the driver's error text if it fails.
QSqlQuery TyeniStokForm::query(const QString& sql) {
    QSqlQuery q(conn());
    if (!q.exec(sql)) throw velora::Exception(q.lastError().text());
    return q;
}

void TyeniStokForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    guarded([this] { FormShow(); });
}

// The event is passed on unchanged. The key code is copied into the lambda so that the event
// pointer is not used later.
bool TyeniStokForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == barkod && event->type() == QEvent::KeyRelease)
        guarded([this, key = static_cast<QKeyEvent*>(event)->key()] { barkodKeyUp(key); });
    return QWidget::eventFilter(watched, event);
}

// Shows FStokKart in the fields, with the price formatted to four decimals.
void TyeniStokForm::showCard() {
    stokKodu->setText(FStokKart.FStokKodu);
    Cinsi->setText(FStokKart.FCinsi);
    KDV->setText(QString::number(FStokKart.FKDV));
    kdvDahil->setChecked(FStokKart.FKDVDahil);
    birim->setCurrentText(FStokKart.FBirimAdi);
    barkod->setText(FStokKart.FBarkod);
    satisFiyati->setText(velora::text::formatFloat(u"0.0000", double(FStokKart.FSatisFiyati)));
    grup->setCurrentText(FStokKart.FGrup);
    altgrup->setCurrentText(FStokKart.FAltGrup);
    ok1->setCurrentText(FStokKart.FKod1);
    ok2->setCurrentText(FStokKart.FKod2);
    ok3->setCurrentText(FStokKart.FKod3);
    ok4->setCurrentText(FStokKart.FKod4);
    ok5->setCurrentText(FStokKart.FKod5);
}

// conn() runs first, so a connection failure stops the show before any field is filled. KNO values
// not in the hash give nullptr and are skipped, and a NULL value is added as an empty item.
// Selecting item 0 afterwards replaces the text that showCard put in every combo that received
// items.
void TyeniStokForm::FormShow() {
    conn();
    showCard();
    const QHash<int, QComboBox*> lists = {{98, grup}, {97, birim}, {99, altgrup}, {1, ok1},
                                          {2, ok2},   {3, ok3},    {4, ok4},      {5, ok5}};
    QSqlQuery q = query(yeniStokSQL::Lists());
    while (q.next()) {
        const QString kod = q.value(0).isNull() ? QString() : q.value(0).toString();
        if (QComboBox* list = lists.value(q.value(1).toInt())) list->addItem(kod);
    }
    for (QComboBox* list : {grup, birim, altgrup, ok1, ok2, ok3, ok4, ok5})
        if (list->count() > 0) list->setCurrentIndex(0);
}

// Either Enter key looks up the barcode.
void TyeniStokForm::barkodKeyUp(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) findStok();
}

// An empty barcode answers false without a query. A failed query, or one that returns no row,
// throws.
bool TyeniStokForm::stokExists() {
    if (barkod->text().isEmpty()) return false;
    QSqlQuery q(conn());
    if (!q.exec(yeniStokSQL::StokExists(barkod->text())) || !q.next())
        throw velora::Exception(q.lastError().text());
    return q.value(0).toLongLong() > 0;
}

// Fills the fields from the database but leaves FStokKart and the barcode text unchanged. A NULL
// KDV shows as 0, and the check box is set only when KDVDAHIL is 1.
void TyeniStokForm::findStok() {
    if (!stokExists()) return;
    QSqlQuery q(conn());
    if (!q.exec(yeniStokSQL::FindStok(barkod->text())))
        throw velora::Exception(q.lastError().text());
    if (!q.next()) return;
    const auto text = [&](const char* name) {
        return q.value(name).isNull() ? QString() : q.value(name).toString();
    };
    stokKodu->setText(text("STOKKODU"));
    Cinsi->setText(text("CINSI"));
    KDV->setText(QString::number(q.value("KDV").toLongLong()));
    birim->setCurrentText(text("BIRIMADI"));
    satisFiyati->setText(velora::text::formatFloat(u"0.0000", q.value("SATISFIYATI1").toDouble()));
    grup->setCurrentText(text("GRUPADI"));
    altgrup->setCurrentText(text("ALTGRUP"));
    ok1->setCurrentText(text("KOD1"));
    ok2->setCurrentText(text("KOD2"));
    ok3->setCurrentText(text("KOD3"));
    ok4->setCurrentText(text("KOD4"));
    ok5->setCurrentText(text("KOD5"));
    kdvDahil->setChecked(q.value("KDVDAHIL").toLongLong() == 1);
}

// Both numbers are parsed before FStokKart is touched, so a rejected KDV or price leaves the card
// as it was. KDV is trimmed before parsing but the price is not.
void TyeniStokForm::BitBtn2Click() {
    const auto kdv = velora::text::parseInteger(KDV->text().trimmed());
    if (!kdv)
        throw velora::Exception(
            QStringLiteral("'%1' is not a valid integer value").arg(KDV->text()));
    const auto price = velora::text::parseFloat(satisFiyati->text());
    if (!price)
        throw velora::Exception(
            QStringLiteral("'%1' is not a valid floating point value").arg(satisFiyati->text()));
    FStokKart.FKDV = *kdv;
    FStokKart.FKDVDahil = kdvDahil->isChecked();
    FStokKart.FSatisFiyati = *price;
    FStokKart.FStokKodu = stokKodu->text();
    FStokKart.FCinsi = Cinsi->text();
    FStokKart.FBirimAdi = birim->currentText();
    FStokKart.FBarkod = barkod->text();
    FStokKart.FGrup = grup->currentText();
    FStokKart.FAltGrup = altgrup->currentText();
    FStokKart.FKod1 = ok1->currentText();
    FStokKart.FKod2 = ok2->currentText();
    FStokKart.FKod3 = ok3->currentText();
    FStokKart.FKod4 = ok4->currentText();
    FStokKart.FKod5 = ok5->currentText();
    // Whether the barcode exists decides between an update and an insert.
    if (stokExists())
        editStok(FStokKart);
    else
        addNewStok(FStokKart);
    // Only the barcode and Cinsi are cleared; the other fields stay for the next entry.
    barkod->clear();
    Cinsi->clear();
}

void TyeniStokForm::addNewStok(const TStokKart& C) {
    query(yeniStokSQL::AddNewStok(C));
}

// Checks again that the barcode exists and looks up both keys by the field's text. With no row
// both keys stay -1 and no update runs.
void TyeniStokForm::editStok(const TStokKart& C) {
    if (!stokExists()) return;
    QSqlQuery q(conn());
    if (!q.exec(yeniStokSQL::EditLookup(barkod->text())))
        throw velora::Exception(q.lastError().text());
    int SK = -1, BK = -1;
    if (q.next()) {
        SK = q.value("STOK").toInt();
        BK = q.value("BIRIM").toInt();
    }
    if (SK >= 0 && BK >= 0) query(yeniStokSQL::EditStok(SK, BK, C));
}
