/*
 * Drives the terminal's main window, TmainForm, against a real Firebird file and a pseudo-terminal
 * scale inside a per-test folder. Before each test the MainWindowTest fixture writes a scale
 * script and Velora.Dat. start() builds the window, inserts products through the form's own
 * connection, and waits until the window has started or reported an error. Helpers read back the
 * visible product cells, click keypad, page and group buttons, and send catalogue messages to the
 * window's listener on loopback.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTest>
#include <atomic>
#include <thread>

#include "feed/teraziReader.h"
#include "localdb/DM.h"
#include "platform/touchkeys/TouchKeyboard.h"
#include "scale/nvkTerazi.h"
#include "settings/Ayarlar.h"
#include "settings/vlTools.h"
#include "support/FeedClient.h"
#include "support/FirebirdEnvironment.h"
#include "support/Printers.h"
#include "support/Pty.h"
#include "support/TestFolder.h"
#include "weighing/GlyphButton.h"
#include "weighing/Main.h"
#include "weighing/PictureBox.h"
#include "weighing/ProductCell.h"

namespace {

// Turns this thread's event loop until done() holds or ms pass, then checks once more, so a state
// reached right at the deadline still counts.
bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A real JPEG, so a cell with this picture gets a non-empty glyph.
QByteArray jpeg() {
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// The defaults fill every column that add() inserts, so a test names only the fields it checks.
struct Product {
    int id;
    QString name;
    QVariant group = QStringLiteral("PEYNIR");
    double kdv = 8;
    double price = 10;
    QString unit = QStringLiteral("KG");
    QByteArray picture = {};
    QStringList barcodes = {};
};

// The terminal's window over a Firebird file in a test folder and a pseudo-terminal as the scale.
struct MainWindowTest : testing::Test {
    TestFolder folder;
    ScopedBaseDir baseDir{folder.path()};
    Pty pty;
    QStringList errors;
    std::unique_ptr<TmainForm> form;

    void SetUp() override {
        // Fixes the locale, so number formats such as 1,234.568 do not depend on the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        folder.write(
            "scale.pas",
            "function KGBUL(S: String): Variant;\nbegin\n  Result := FindNumber(S);\nend;\n");
        settings("[TERAZI]\nPORT=" + pty.path().toUtf8() + "\nSCRIPTFILENAME=" +
                 folder.file("scale.pas").toUtf8() + "\nYAZICI=Etiket\n[SERVER]\nPORT=0\n");
    }
    void TearDown() override {
        // The window goes first, so its scale link and listener stop while pty and the folder
        // still exist.
        form.reset();
        QLocale::setDefault(QLocale::system());
    }

    void settings(const QByteArray& text) { folder.write("Velora.Dat", text); }

    // Creates the window with these products in its database and waits for its start-up.
    void start(const QList<Product>& products = {}) {
        // Every error the window reports lands in errors, where the tests check its text.
        form = std::make_unique<TmainForm>([this](const QString& e) { errors << e; });
        // Products can only be inserted once the database is open. On failure, the collected
        // errors explain why.
        ASSERT_TRUE(form->DataMod && form->DataMod->connected()) << errors.join('\n').toStdString();
        for (const Product& p : products) add(p);
        form->resize(1335, 651);
        form->show();
        // Products inserted before show() appear on the first page. The wait ends on a finished
        // start-up or on the first error.
        ASSERT_TRUE(waitFor([&] { return form->Started() || !errors.isEmpty(); }));
        form->createGroups();  // the groups added after the window was shown
    }

    void add(const Product& p) {
        QSqlQuery q(form->DataMod->conn());
        q.prepare(
            "INSERT INTO TBLSTOKLAR(ID, STOKKODU, CINSI, GRUPKODU, SATKDV, SATISFIYATI, RESIM) "
            "VALUES(?, ?, ?, ?, ?, ?, ?)");
        q.addBindValue(p.id);
        // STOKKODU is ST followed by the id, for example ST7.
        q.addBindValue("ST" + QString::number(p.id));
        q.addBindValue(p.name);
        q.addBindValue(p.group);
        q.addBindValue(p.kdv);
        q.addBindValue(p.price);
        q.addBindValue(p.picture);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        // The unit row takes the product's id, so FBirimID and FStokID are equal for every product
        // added here.
        exec("INSERT INTO TBLBIRIMLER(ID, STOKID, BIRIMADI) VALUES(" + QString::number(p.id) +
             ", " + QString::number(p.id) + ", '" + p.unit + "')");
        for (const QString& b : p.barcodes)
            exec(QString("INSERT INTO TBLBARKOD(STOKID, BIRIMID, BARKOD) VALUES(%1, %1, '%2')")
                     .arg(p.id)
                     .arg(b));
    }
    void exec(const QString& sql) { form->DataMod->Execute(sql); }

    // Names are zero-padded to three digits, for example Urun 007.
    static QList<Product> numbered(int n) {
        QList<Product> list;
        for (int i = 1; i <= n; ++i) list.append({i, QString("Urun %1").arg(i, 3, 10, QChar('0'))});
        return list;
    }

    int shownCells() const {
        int n = 0;
        // Counts the cells that are visible within urunPanel, whether or not the window itself is
        // on screen.
        for (TProductCell* c : form->cells) n += c->isVisibleTo(form->urunPanel) ? 1 : 0;
        return n;
    }
    QStringList shownNames() const {
        QStringList names;
        for (TProductCell* c : form->cells)
            if (c->isVisibleTo(form->urunPanel)) names << c->cinsiLabel()->text();
        return names;
    }
    QList<TGlyphButton*> groupButtons() const {
        QList<TGlyphButton*> list;
        // Group buttons are named GRUPBUTTON1, GRUPBUTTON2 and so on; the list stops at the first
        // missing number.
        for (int i = 1;; ++i) {
            auto* b = form->grupPanel->findChild<TGlyphButton*>(QString("GRUPBUTTON%1").arg(i));
            if (!b) return list;
            list << b;
        }
    }
    void key(const QString& caption) {
        for (int i = 0; i < form->keyb->KeyCount(); ++i)
            if (form->keyb->Key(i).Caption == caption) return form->keyb->Click(i);
        FAIL() << "no key " << caption.toStdString();
    }
    void page(int tag) { form->pageButtons[tag]->click(); }
    void select(int cell) { form->cells[cell]->resimButton()->click(); }

    // A catalogue message sent to the window's listener over loopback.
    void send(const QByteArray& json) {
        // The client runs on its own thread while this thread turns the event loop, so the
        // listener can accept. receive(8) waits for up to 8 bytes of reply before the connection
        // closes.
        WithClient(form->FNVKDataReader->port(), [&](Client& c) {
            c.message(json);
            c.receive(8);
        });
    }
};

}  // namespace

TEST_F(MainWindowTest, StartsWithTheScaleTheListenerAndTheFirstPage) {
    start(numbered(3));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(form->windowTitle(), "VL Terazi");
    EXPECT_EQ(form->FYazici, "Etiket");
    // Twenty cells exist even with three products; only three are visible.
    EXPECT_EQ(form->cells.size(), 20);
    EXPECT_EQ(shownNames(), (QStringList{"Urun 001", "Urun 002", "Urun 003"}));
    EXPECT_NE(form->FNVKDataReader->port(), 0);
    EXPECT_EQ(form->Notebook1->currentIndex(), 0);
    for (QLabel* l : {form->daraLabel, form->agirlik, form->fiyatLabel, form->tutarLabel})
        EXPECT_EQ(l->text(), "0.000");

    pty.write("ST,GS,+001.500kg\r\n");
    EXPECT_TRUE(waitFor([&] { return form->agirlik->text() == "1.500"; }))
        << form->agirlik->text().toStdString();
    // The reading reached the window through the script and the scale thread, not through a direct
    // call.
    EXPECT_EQ(form->FKG, 1.5);
}

TEST_F(MainWindowTest, APortThatCannotOpenStopsTheStartUpWithItsMessage) {
    settings("[TERAZI]\nPORT=/dev/velora-no-such-port\n[SERVER]\nPORT=0\n");
    start(numbered(3));
    // Only the open error is reported, and the window then creates neither the listener nor the
    // cells.
    EXPECT_EQ(errors, QStringList{"Unable to open com port (Error: 2)"});
    EXPECT_FALSE(form->Started());
    EXPECT_FALSE(form->FNVKDataReader);
    EXPECT_TRUE(form->cells.isEmpty());
}

TEST_F(MainWindowTest, ADatabaseThatCannotOpenIsToldOnceAndNothingElseStarts) {
    // A file that is not a database, at the path the window opens.
    folder.write("VELORAS.FDB", "not a database");
    form = std::make_unique<TmainForm>([this](const QString& e) { errors << e; });
    form->show();
    // Twice the start-up delay gives any later step time to report a second error.
    QTest::qWait(2 * TmainForm::kCreateTeraziDelayMs);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Cannot open the database " + folder.file("VELORAS.FDB")))
        << errors[0].toStdString();
    EXPECT_FALSE(form->FNVKTerazi);
    EXPECT_FALSE(form->FNVKDataReader);
}

TEST_F(MainWindowTest, WeightTareAndAmountAreShownInTheRegionalFormat) {
    start();
    struct Case {
        double price, tare, kg;
        const char *weight, *fiyat, *tutar;
    } cases[] = {
        {0, 0, 1234.5678, "1,234.568", "0.00", "0.00"},  // no product: no amount
        {12.5, 0, 2, "2.000", "12.50", "25.00"},
        {10, 0.5, 0.3, "0.300", "10.00", "-2.00"},  // below the tare
        {1000, 0, 2.0004, "2.000", "1,000.00", "2,000.40"},
    };
    // Traced: price 10, tare 0.5 and weight 0.3 give (0.3 − 0.5) × 10 = −2.00. Weight 2.0004 at
    // price 1000 shows 2.000, but the amount uses the exact reading: 2,000.40.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        form->FFiyat = c.price;
        form->FDara = c.tare;
        form->onKgChange(c.kg);
        EXPECT_EQ(form->agirlik->text(), c.weight);
        EXPECT_EQ(form->fiyatLabel->text(), c.fiyat);
        EXPECT_EQ(form->tutarLabel->text(), c.tutar);
    }

    // A reading equal to the weight on screen changes nothing.
    form->FFiyat = 3;
    // A recalculation at price 3 would give 6.00. The unchanged 2,000.40 shows that none took
    // place.
    form->onKgChange(2.0004);
    EXPECT_EQ(form->tutarLabel->text(), "2,000.40");
}

TEST_F(MainWindowTest, TheDaraKeyTakesTheNextWeightChangeAsTheTare) {
    start();
    // Key 0's colour is taken as the colour of a key that is not armed.
    const QColor normal = form->keyb->Key(0).Color;
    form->FFiyat = 10;
    form->onKgChange(1.2);

    key("DARA");
    key("DARA");  // twice: disarmed, nothing captured
    EXPECT_FALSE(form->FReadDara);
    EXPECT_EQ(form->keyb->Key(TmainForm::kDaraKey).Color, normal);

    key("DARA");
    EXPECT_TRUE(form->FReadDara);
    EXPECT_NE(form->keyb->Key(TmainForm::kDaraKey).Color, normal);
    EXPECT_EQ(form->keyb->Key(TmainForm::kDaraKey).Caption, "DARA");

    // The next reading, 0.3, becomes the tare. The shown weight stays 1.200 and the amount is (1.2
    // − 0.3) × 10 = 9.00.
    pty.write("ST,GS,+000.300kg\r\n");  // through the scale link, as in the shop
    ASSERT_TRUE(waitFor([&] { return form->daraLabel->text() == "0.300"; }));
    EXPECT_EQ(form->agirlik->text(), "1.200");
    EXPECT_EQ(form->tutarLabel->text(), "9.00");
    EXPECT_FALSE(form->FReadDara);
    EXPECT_EQ(form->keyb->Key(TmainForm::kDaraKey).Color, normal);

    // (2.3 − 0.3) × 10 = 20.00.
    form->onKgChange(2.3);  // the tare stays in force
    EXPECT_EQ(form->daraLabel->text(), "0.300");
    EXPECT_EQ(form->tutarLabel->text(), "20.00");
}

TEST_F(MainWindowTest, PageButtonsMoveWithinThePagesThatHoldProducts) {
    struct Step {
        int button;               // -1: as started
        int index, cells, first;  // first: the number of the first product shown
    };
    struct Case {
        int products;
        std::vector<Step> steps;
    } cases[] = {
        {45,
         {{-1, 0, 20, 1},
          {3, 2, 5, 41},
          {2, 2, 5, 41},
          {1, 1, 20, 21},
          {0, 0, 20, 1},
          {1, 0, 20, 1}}},
        {40, {{-1, 0, 20, 1}, {3, 1, 20, 21}, {2, 1, 20, 21}, {1, 0, 20, 1}}},
        {7, {{-1, 0, 7, 1}, {3, 0, 7, 1}, {2, 0, 7, 1}}},
        {0, {{-1, 0, 0, 0}, {3, 0, 0, 0}, {2, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}}},
    };
    // 45 products are inserted once. Each case deletes the unit rows above its count, which takes
    // those products out of the selection.
    start(numbered(45));
    // With 45 products and 20 cells, the pages hold 20, 20 and 5. Button 3 goes to the last page,
    // button 2 stays there, button 1 goes back one page, button 0 goes to the first page, and
    // button 1 on the first page stays put. With 0 products, every button leaves index 0 and no
    // cells.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.products);
        exec("DELETE FROM TBLBIRIMLER WHERE ID > " + QString::number(c.products));
        form->WMCreateTerazi();  // the start-up's selection anew
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.button);
            if (s.button >= 0) page(s.button);
            EXPECT_EQ(form->FCurIndex, s.index);
            EXPECT_EQ(shownCells(), s.cells);
            const QStringList names = shownNames();
            EXPECT_EQ(names.value(0),
                      s.first ? QString("Urun %1").arg(s.first, 3, 10, QChar('0')) : QString());
        }
    }
}

TEST_F(MainWindowTest, TheGroupBarHasFiveToTenEqualColumns) {
    struct Case {
        int groups, columns, buttons;
    } cases[] = {{3, 5, 3}, {12, 10, 10}};
    start();
    // 3 groups give 5 columns and 3 buttons; 12 groups give 10 columns and only 10 buttons.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups);
        exec("DELETE FROM TBLSTOKLAR");
        for (int g = 1; g <= c.groups; ++g)
            add({100 * c.groups + g, "x", QString("G%1").arg(g, 2, 10, QChar('0'))});
        form->createGroups();
        QCoreApplication::processEvents();
        const auto buttons = groupButtons();
        ASSERT_EQ(buttons.size(), c.buttons);
        auto* grid = static_cast<QGridLayout*>(form->grupPanel->layout());
        EXPECT_EQ(grid->columnCount(), c.columns);
        for (int col = 0; col < c.columns; ++col) EXPECT_EQ(grid->columnStretch(col), 1);
        EXPECT_EQ(form->grupPanel->findChildren<TGlyphButton*>().size(),
                  c.buttons);  // none left over
    }
}

TEST_F(MainWindowTest, AGroupButtonShowsItsGroupEvenWithQuotesOrNoCode) {
    start({{1, "Beyaz Peynir", "PEYNIR"},
           {2, "Kasar", "PEYNIR"},
           {3, "Zeytin", "O'NEIL"},
           {4, "Simit", ""},
           {5, "Lokum", QVariant()}});
    QStringList captions;
    for (TGlyphButton* b : groupButtons()) captions << b->text();
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"  ", "  ", "O'NEIL", "PEYNIR"}));  // null and empty alike

    const QMap<QString, QStringList> expected{{"PEYNIR", {"Beyaz Peynir", "Kasar"}},
                                              {"O'NEIL", {"Zeytin"}},
                                              {"  ", {"Simit"}}};  // equal to two blanks
    // Each button selects by its caption. Both blank buttons list only Simit, so Lokum, whose
    // group is null, shows under neither.
    for (TGlyphButton* b : groupButtons()) {
        b->click();
        EXPECT_EQ(shownNames(), expected[b->text()]) << b->text().toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(MainWindowTest, CellsShowThePriceWithTheRoundedRateAndSelectionTheExactOne) {
    // A cell's price includes the rate, rounded. At 18%, 10 gives 11.80; at 8.5%, it shows 10 ×
    // 1.08 = 10.80; and at 8%, 1234.5 gives 1,333.26. Product 2's picture bytes are text, so its
    // glyph stays empty.
    start({{1, "A", "G", 18, 10, "KG", jpeg()},
           {2, "B", "G", 8.5, 10, "ADET", "no picture at all"},
           {3, "C", "G", 8, 1234.5, "KG"}});
    ASSERT_EQ(shownCells(), 3);
    EXPECT_EQ(form->cells[0]->fiyatLabel()->text(), "11.80 TL / KG");
    EXPECT_EQ(form->cells[1]->fiyatLabel()->text(), "10.80 TL / ADET");
    EXPECT_EQ(form->cells[2]->fiyatLabel()->text(), "1,333.26 TL / KG");
    EXPECT_FALSE(form->cells[0]->resimButton()->glyphEmpty());
    EXPECT_TRUE(form->cells[1]->resimButton()->glyphEmpty());  // undecodable: the empty face
    EXPECT_TRUE(form->cells[2]->resimButton()->glyphEmpty());
    // The glyph is a fifth of urunPanel's width and a fifth of its height.
    EXPECT_EQ(form->cells[0]->resimButton()->glyph().size(),
              QSize(form->urunPanel->width() / 5, form->urunPanel->height() / 5));

    form->onKgChange(2);
    struct Case {
        int cell;
        const char *fiyat, *tutar;
    } cases[] = {{0, "11.80", "23.60"}, {1, "10.85", "21.70"}};
    for (const Case& c : cases) {
        select(c.cell);
        EXPECT_EQ(form->fiyatLabel->text(), c.fiyat);
        EXPECT_EQ(form->tutarLabel->text(), c.tutar);
        EXPECT_EQ(form->FBirimID, c.cell + 1);
        EXPECT_EQ(form->FStokID, c.cell + 1);
        EXPECT_EQ(form->secUrunLbl->text(), QString(QChar('A' + c.cell)));
    }
    EXPECT_FALSE(form->secUrun->pixmap().isNull());

    // A selection whose unit row is gone: no price, no amount.
    exec("DELETE FROM TBLBIRIMLER WHERE ID = 1");
    select(0);
    // With no unit row the selection yields no product, and the amount is 0.00.
    EXPECT_EQ(form->FStokID, 0);
    EXPECT_EQ(form->tutarLabel->text(), "0.00");
}

TEST_F(MainWindowTest, SearchTakesTheTextAsAParameter) {
    // Product 4 has an empty name and product 5 a null one.
    start({{1, "O'Neil Peyniri"}, {2, "Kasar"}, {3, "Peynir %"}, {4, ""}, {5, QString()}});
    struct Case {
        QString text;
        QStringList names;
    } cases[] = {
        {"'", {"O'Neil Peyniri"}},
        {"eyni", {"O'Neil Peyniri", "Peynir %"}},
        {"EYNI", {}},                                       // the collation tells case apart
        {"", {"", "Kasar", "O'Neil Peyniri", "Peynir %"}},  // every product with a name
        {"_", {"Kasar", "O'Neil Peyniri", "Peynir %"}},     // a wildcard
        {"') OR 1=1 --", {}},
    };
    // The text is bound as a parameter, so a quote or an SQL fragment is searched for as text. The
    // % and _ signs keep their LIKE meaning, and the empty text matches every name that is not
    // null.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // AskCinsi supplies the text that the search button asks for.
        form->AskCinsi = [&] { return c.text; };
        form->BitBtn2->click();
        EXPECT_EQ(shownNames(), c.names);
        // Every search starts again at the first page.
        EXPECT_EQ(form->FCurIndex, 0);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(MainWindowTest, TheKeypadTypesClearsAndLooksUpThePlu) {
    start({{1, "Onbes", "G", 8, 10, "KG", {}, {"8690000000123"}},
           {2, "Uc", "G", 8, 10, "KG", {}, {"123"}},
           {3, "Dort", "G", 8, 10, "KG", {}, {"1234"}},
           {4, "Iki", "G", 8, 10, "KG", {}, {"55123", "99123"}}});
    // The 00 key adds two zeros, so 2, 7, 00 and 1 type 27001.
    for (const char* k : {"2", "7", "00", "1"}) key(k);
    EXPECT_EQ(form->pluEdit->text(), "27001");
    key("C");
    EXPECT_EQ(form->pluEdit->text(), "");

    key("ENTER");  // nothing typed: the grid stays
    EXPECT_EQ(shownCells(), 4);

    for (const char* k : {"1", "2", "3", "ENTER"}) key(k);
    // 123 finds the barcodes that end in it: Onbes through 8690000000123, Uc through 123, and Iki
    // twice through 55123 and 99123. Dort's 1234 does not match.
    EXPECT_EQ(shownNames(), (QStringList{"Iki", "Iki", "Onbes", "Uc"}));
    EXPECT_EQ(form->pluEdit->text(), "123");
    EXPECT_EQ(form->FBirimID, 0);  // nothing selected by itself

    // A scanner types into the field and ends with Return.
    form->pluEdit->setText("9");
    // Return in the field acts like ENTER. No barcode ends in 9, and a quote is taken as text, so
    // both lookups show no cells and raise no error.
    QTest::keyClick(form->pluEdit, Qt::Key_Return);
    EXPECT_EQ(shownCells(), 0);
    form->pluEdit->setText("'");
    QTest::keyClick(form->pluEdit, Qt::Key_Return);
    EXPECT_EQ(shownCells(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(MainWindowTest, KeypadKeysAreLaidOutFromItsSize) {
    start();
    // The key rectangles below follow from this size: rows are 36 high, digits start at y 36, 00
    // and C sit at y 144, DARA spans 248 wide across the top, and ENTER takes the right column at
    // full height.
    ASSERT_EQ(form->keyb->size(), QSize(330, 182));
    struct Case {
        const char* caption;
        int value;
        QRect rect;
    } cases[] = {
        {"DARA", 14, {0, 0, 248, 36}}, {"ENTER", 13, {248, 0, 82, 182}},
        {"1", 1, {0, 36, 82, 36}},     {"3", 3, {164, 36, 82, 36}},
        {"00", 10, {0, 144, 82, 36}},  {"C", 12, {164, 144, 82, 36}},
    };
    ASSERT_EQ(form->keyb->KeyCount(), 14);
    for (int i = 0; i < 14; ++i) EXPECT_FALSE(form->keyb->Key(i).AutoPost);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        int index = -1;
        for (int i = 0; i < 14; ++i)
            if (form->keyb->Key(i).Caption == c.caption) index = i;
        ASSERT_GE(index, 0);
        const TTouchKey& k = form->keyb->Key(index);
        EXPECT_EQ(k.KeyValue, c.value);
        // Each key sits at index KeyValue − 1, so DARA, with value 14, is the last of the 14 keys.
        EXPECT_EQ(index, c.value - 1);
        EXPECT_EQ(QRect(k.X, k.Y, k.Width, k.Height), c.rect);
    }
}

namespace {

// Builds a catalogue message of count products with ids first to first + count − 1. Each product
// has one KG unit with the same id and one barcode, 869 followed by the id.
QByteArray catalogue(const QString& group, int first, int count) {
    QByteArray stok, birim, barkod;
    for (int i = first; i < first + count; ++i) {
        const QByteArray n = QByteArray::number(i);
        // A comma goes before every entry except the first in each of the three lists.
        if (i > first) stok += ',', birim += ',', barkod += ',';
        stok += "{\"ID\":" + n + ",\"STOKKODU\":\"S" + n + "\",\"CINSI\":\"Yeni " + n +
                "\",\"GRUPKODU\":\"" + group.toUtf8() + "\",\"SATKDV\":8,\"SATF\":10}";
        birim += "{\"BIRIMID\":" + n + ",\"STOKID\":" + n + ",\"BIRIMADI\":\"KG\"}";
        barkod += "{\"STOKID\":" + n + ",\"BIRIMID\":" + n + ",\"BARCODE\":\"869" + n + "\"}";
    }
    return "\xEF\xBB\xBF{\"STOKLAR\":[" + stok + "],\"BIRIMLER\":[" + birim + "],\"BARKODLAR\":[" +
           barkod + "]}";
}

}  // namespace

TEST_F(MainWindowTest, AnImportShowsItsProgressAndRebuildsTheSelectedGroup) {
    start({{1, "Eski", "KASAP"}, {2, "Baska", "FIRIN"}});
    for (TGlyphButton* b : groupButtons())
        if (b->text() == "KASAP") b->click();
    ASSERT_EQ(shownNames(), QStringList{"Eski"});
    QStringList shown;
    QObject::connect(form.get(), &TmainForm::statusShown, [&](const QString& s) { shown << s; });

    // Products 10 to 12 join KASAP. The group on screen is rebuilt to include them, and the page
    // goes back to the first.
    send(catalogue("KASAP", 10, 3));
    // The finishing status marks the end of the import; one more processEvents runs whatever was
    // queued behind it.
    ASSERT_TRUE(waitFor([&] { return shown.contains("GÜNCELLEME BİTTİ"); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.first(), "DATA GÜNCELLENİYOR");
    EXPECT_EQ(shown[1], "VERİ ALMA BAŞLIYOR");
    // The last stock row reports its code, name and position: here S12, the 3rd of 3.
    EXPECT_TRUE(shown.contains("STOKLAR GÜNCELLENİYOR S12 - Yeni 12 ( 3 / 3 )"))
        << shown.join('\n').toStdString();
    EXPECT_EQ(form->importProgress->maximum(), 3);
    EXPECT_EQ(form->Notebook1->currentIndex(), 0);
    EXPECT_EQ(shownNames(), (QStringList{"Eski", "Yeni 10", "Yeni 11", "Yeni 12"}));
    EXPECT_EQ(form->FCurIndex, 0);
    QStringList captions;
    for (TGlyphButton* b : groupButtons()) captions << b->text();
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"FIRIN", "KASAP"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(MainWindowTest, AFailedImportLeavesTheStatusPageAndPagingDoesNothing) {
    start(numbered(30));
    QStringList shown;
    QObject::connect(form.get(), &TmainForm::statusShown, [&](const QString& s) { shown << s; });
    // Truncated JSON makes the import fail.
    send("{\"STOKLAR\": [ broken");
    ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }));
    // The short wait lets any later status arrive before Label12 is compared with the last one
    // shown.
    QTest::qWait(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Notebook1->currentIndex(), 1);
    EXPECT_EQ(form->Label12->text(), shown.last());
    EXPECT_FALSE(form->urunQ.Active());
    page(3);  // the query is closed: nothing happens, no error
    EXPECT_EQ(form->FCurIndex, 0);
    EXPECT_EQ(shownCells(), 20);  // the last page stays on screen
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    form->AskCinsi = [] { return QString("Urun"); };  // a search opens its own selection
    form->BitBtn2->click();
    EXPECT_TRUE(form->urunQ.Active());
    EXPECT_EQ(form->Notebook1->currentIndex(), 1);
}

TEST_F(MainWindowTest, ClosingDoesNotWaitForAFloodingScaleOrARunningImport) {
    ASSERT_NO_FATAL_FAILURE(start(numbered(3)));
    ASSERT_TRUE(form->Started()) << errors.join('\n').toStdString();
    // The scale thread writes numbers until told to stop. Each write gives up after 50 ms, so the
    // thread can end even when nothing reads.
    std::atomic<bool> flooding = true;
    std::thread scale([&] {
        for (int i = 0; flooding; ++i) pty.writeWithin(QByteArray::number(i % 1000) + "\r\n", 50);
    });
    const quint16 port = form->FNVKDataReader->port();
    std::atomic<bool> sent = false;
    std::thread office([&] {
        Client c(port);
        // 60000 products keep the import running long enough to close the window in the middle of
        // it.
        c.message(catalogue("BUYUK", 1000, 60000));
        sent = true;
        c.receive(8);
    });
    // Wait until the import writes, then close the window in the middle of it.
    QStringList shown;
    QObject::connect(form.get(), &TmainForm::statusShown, [&](const QString& s) { shown << s; });
    // Three statuses mean the import has reached its writing.
    ASSERT_TRUE(waitFor([&] { return shown.size() >= 3; }, 60000));
    // Destroying the window must return while the flood and the import still run; the threads are
    // stopped and joined only afterwards.
    form.reset();
    flooding = false;
    scale.join();
    office.join();

    // The table being written when the window closed kept what it had: no half a catalogue.
    start();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    for (const char* table : {"TBLSTOKLAR", "TBLBIRIMLER", "TBLBARKOD"}) {
        const int rows =
            form->DataMod->GetDBValue(QString("SELECT COUNT(*) FROM ") + table).toInt();
        // Each table holds either the 3 products from before or all 60003 rows. 0 is accepted only
        // for TBLBARKOD, since the numbered products carry no barcodes.
        EXPECT_TRUE(rows == 3 || rows == 60003 || (rows == 0 && QString(table) == "TBLBARKOD"))
            << table << ": " << rows;
    }
}

TEST_F(MainWindowTest, TheLabelIsPreparedFromTheSelectionOrRefusedWithItsReason) {
    // The name holds a quote and a non-ASCII letter to check how the label variables are quoted.
    start({{1, "O'Neil Kaşar", "G", 8, 200, "KG", {}, {"12345"}}});
    select(0);
    form->onKgChange(2.5);
    // The tare is set after the reading, so the net weight is 2.5 − 0.25 = 2.25 kg.
    form->FDara = 0.25;

    form->printButton->click();  // no template beside the program
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("There is no label template ETIKET.FR3"))
        << errors[0].toStdString();

    QFile::copy(EXAMPLE_LABEL, folder.file("ETIKET.FR3"));
    form->loadReport();
    const auto& vars = form->frxReport.variables;
    auto value = [&](const char* name) { return vars[form->frxReport.FindVariable(name)].value; };
    // Text variables are wrapped in single quotes, with an inner quote doubled.
    EXPECT_EQ(value("CINSI"), "'O''Neil Kaşar'");
    EXPECT_EQ(value("BARKOD"), "'271234502250'");
    // 200 × 1.08 = 216, and 2.25 × 216 = 486 exactly, so KURUSTUTAR is 0.
    EXPECT_EQ(value("FIYAT"), "216");
    EXPECT_EQ(value("TAMTUTAR"), "486");
    EXPECT_EQ(value("KURUSTUTAR"), "0");
    EXPECT_EQ(form->frxReport.printerName, "Etiket");

    errors.clear();
    form->printButton->click();  // the printer of the settings is not installed here
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("The label printer \"Etiket\" is not installed"))
        << errors[0].toStdString();

    errors.clear();
    // At 120 kg the label is refused for the barcode, with its own message.
    form->onKgChange(120);
    form->printButton->click();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("does not fit the label's barcode")) << errors[0].toStdString();
}

TEST_F(MainWindowTest, TheSettingsButtonRestartsTheScaleOnlyAfterKaydet) {
    start();
    TNVKTerazi* before = form->FNVKTerazi.get();
    // RunSettings runs the settings dialog in place of a user: it fills in the dialog and returns
    // the dialog's result.
    form->RunSettings = [](TayarlarForm& settings) {
        settings.FormShow();
        settings.pPortName->setText("/dev/velora-no-such-port");
        return int(QDialog::Rejected);  // closed without "KAYDET"
    };
    form->BitBtn1->click();
    // When the dialog is rejected, the same scale object stays, and the port typed into the dialog
    // is never opened.
    EXPECT_EQ(form->FNVKTerazi.get(), before);
    EXPECT_TRUE(errors.isEmpty());

    Pty other;
    form->RunSettings = [&](TayarlarForm& settings) {
        settings.FormShow();
        settings.pPortName->setText(other.path());
        settings.kaydet->click();
        return settings.result();
    };
    form->keyb->Click(TmainForm::kDaraKey);  // armed before: disarmed by the new scale link
    form->BitBtn1->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_FALSE(form->FReadDara);
    ASSERT_TRUE(form->FNVKTerazi && form->FNVKTerazi->isOpen());
    // The new link uses the port saved from the dialog, and a reading sent on the other pty
    // reaches the window.
    EXPECT_EQ(form->FNVKTerazi->comSettings().port, other.path());
    other.write("ST,GS,+004.000kg\r\n");
    EXPECT_TRUE(waitFor([&] { return form->agirlik->text() == "4.000"; }));
}
