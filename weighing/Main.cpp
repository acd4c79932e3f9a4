/*
 * Builds and drives the weighing screen: four value displays, a settings button, a group bar that
 * gives way to an import status page, a paged product grid, the selected product, label buttons, a
 * PLU field and a touch keypad. The constructor builds the layout and connects the database. A
 * posted custom event then opens the scale and the catalogue listener after a pause, and fills the
 * grid. Scale readings and listener events arrive on other threads and reach the window only
 * through handover_, which FormDestroy detaches first. The grid always shows one page of urunQ:
 * showSelection reopens it with a statement, updateButtons fills the cells, and OnNavigate changes
 * the page. Every user action runs through guarded, so velora and standard exceptions become a
 * ShowError message.
 */
#include "weighing/Main.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "feed/teraziReader.h"
#include "label/WeighedLabel.h"
#include "localdb/DBTools.h"
#include "localdb/DM.h"
#include "platform/Exception.h"
#include "platform/report/Designer.h"
#include "platform/report/ReportPrinter.h"
#include "platform/text/NumberFormat.h"
#include "platform/touchkeys/TouchKeyboard.h"
#include "scale/nvkTerazi.h"
#include "settings/Ayarlar.h"
#include "settings/vlTools.h"
#include "weighing/GlyphButton.h"
#include "weighing/PictureBox.h"
#include "weighing/ProductCell.h"

using velora::text::formatFloat;

namespace {

const QString kWeightFormat = QStringLiteral("#,#0.##0");
const QString kMoneyFormat = QStringLiteral("#,#0.#0");
// The DARA key turns this colour while the next reading is armed to become the tare.
const QColor kDaraArmed(0xd3, 0x2f, 0x2f);
const QColor kEnterKey(0x1e, 0x6f, 0xb8);

QFont pixelFont(int pixels, bool bold = false) {
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QLabel* whiteLabel(const QString& text, int pixels, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(pixelFont(pixels, bold));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

// A plain QWidget paints its palette's window colour only with autoFillBackground set.
QWidget* blackPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Qt::black);
    panel->setPalette(p);
    return panel;
}

// The 25-pixel strip over a panel: its title at the left, its unit at the right.
QWidget* headerStrip(const QString& title, const QString& unit, QWidget* parent) {
    auto* strip = new QWidget(parent);
    strip->setFixedHeight(25);
    strip->setAutoFillBackground(true);
    QPalette p = strip->palette();
    p.setColor(QPalette::Window, QColor(0x4a, 0x52, 0x5c));  // the button-shadow grey
    strip->setPalette(p);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 0, 8, 0);
    row->addWidget(whiteLabel(title, 17, true, strip));
    row->addStretch();
    if (!unit.isEmpty()) row->addWidget(whiteLabel(unit, 17, true, strip));
    return strip;
}

// A display panel: header, and the value right-aligned in big white digits.
QWidget* displayPanel(const QString& title, const QString& unit, QLabel*& value, QWidget* parent) {
    QWidget* panel = blackPanel(parent);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(headerStrip(title, unit, panel));
    // Hands the value label back through the reference, which is how daraLabel, agirlik,
    // fiyatLabel and tutarLabel are set.
    value = whiteLabel(QStringLiteral("0.000"), 33, true, panel);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setContentsMargins(0, 0, 20, 0);
    column->addWidget(value, 1);
    return panel;
}

// A glyph drawn in white on a transparent square, sharp at any size.
QPixmap drawnGlyph(int size, const std::function<void(QPainter&)>& draw) {
    QPixmap glyph(size, size);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return glyph;
}

QPixmap magnifierGlyph() {
    return drawnGlyph(42, [](QPainter& p) {
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QRectF(5, 5, 22, 22));
        p.drawLine(QPointF(24, 24), QPointF(37, 37));
    });
}

QPixmap gearGlyph() {
    // Eight white squares are set around the centre at 45° steps.
    return drawnGlyph(52, [](QPainter& p) {
        p.translate(26, 26);
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.rotate(i * 45);
            p.fillRect(QRectF(-5, -24, 10, 10), Qt::white);
            p.restore();
        }
        // The path fills with its default odd-even rule, so the inner circle is left as the gear's
        // hole.
        QPainterPath gear;
        gear.addEllipse(QPointF(0, 0), 17, 17);
        gear.addEllipse(QPointF(0, 0), 7, 7);
        p.fillPath(gear, Qt::white);
    });
}

TGlyphButton* pictureButton(const QString& caption, QSize size, QWidget* parent) {
    auto* button = new TGlyphButton(parent);
    button->setText(caption);
    button->setFixedSize(size);
    button->setFont(pixelFont(20, true));
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, Qt::white);
    button->setPalette(p);
    return button;
}

// "( R / N )" at the end of an import's status text.
std::optional<std::pair<int, int>> statusProgress(const QString& status) {
    // Matches only at the end of the text, with optional blanks: "KAYIT ( 120 / 400 )" gives {120,
    // 400}. Text without such a count gives no value.
    static const QRegularExpression pattern(
        QStringLiteral("\\(\\s*(\\d+)\\s*/\\s*(\\d+)\\s*\\)\\s*$"));
    const QRegularExpressionMatch m = pattern.match(status);
    if (!m.hasMatch()) return std::nullopt;
    return std::pair{m.captured(1).toInt(), m.captured(2).toInt()};
}

// The shared select of every grid statement. The trailing blanks separate it from the WHERE, JOIN
// or ORDER BY appended to it, and its column names are the ones updateButtons looks up.
const char* const kProductColumns =
    "SELECT    B.ID, S.ID AS STOKID, S.RESIM, S.STOKKODU, S.CINSI, B.BIRIMADI, S.SATKDV AS KDV, "
    "S.SATISFIYATI  FROM TBLBIRIMLER B  INNER JOIN TBLSTOKLAR S ON S.ID = B.STOKID  ";

}  // namespace

TmainForm::TmainForm(std::function<void(const QString&)> showError, QWidget* parent)
    : QWidget(parent),
      ShowError(std::move(showError)),
      handover_(std::make_shared<THandover>(this)) {
    // Without a supplied error handler, errors appear in a critical message box over this window.
    if (!ShowError)
        ShowError = [this](const QString& text) {
            QMessageBox::critical(this, QStringLiteral("VL Terazi"), text);
        };
    // AskCinsi, RunSettings and RunDesigner are the replaceable steps that open dialogs; the
    // defaults show the real dialogs.
    AskCinsi = [this] {
        return QInputDialog::getText(this, QStringLiteral("CINSI"), QStringLiteral("Cinsi"));
    };
    RunSettings = [](TayarlarForm& settings) { return settings.exec(); };
    RunDesigner = [](velora::report::Designer& designer) { designer.exec(); };
    setWindowTitle(QStringLiteral("VL Terazi"));
    resize(1335, 651);
    // The widgets must exist before FormCreate, because the events it starts write into them.
    buildLayout();
    FormCreate();
}

TmainForm::~TmainForm() {
    FormDestroy();
}

// ---- Layout

void TmainForm::buildLayout() {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x14, 0x17, 0x1b));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildTopStrip());
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    body->addWidget(buildProductArea(), 1);
    body->addWidget(buildRightColumn());
    root->addLayout(body, 1);
}

QWidget* TmainForm::buildTopStrip() {
    auto* strip = new QWidget(this);
    strip->setFixedHeight(89);
    auto* grid = new QGridLayout(strip);
    grid->setContentsMargins(7, 7, 7, 7);
    grid->setSpacing(7);
    grid->addWidget(displayPanel(QStringLiteral("DARA"), QStringLiteral("KG"), daraLabel, strip), 0,
                    0);
    grid->addWidget(displayPanel(QStringLiteral("AĞIRLIK"), QStringLiteral("KG"), agirlik, strip),
                    0, 1);
    grid->addWidget(
        displayPanel(QStringLiteral("BİRİM FİYATI"), QStringLiteral("KG"), fiyatLabel, strip), 0,
        2);
    grid->addWidget(displayPanel(QStringLiteral("TUTARI"), QStringLiteral("₺"), tutarLabel, strip),
                    0, 3);
    // The four displays share the width equally; column 4 holds the settings button.
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
    BitBtn1 = pictureButton(QString(), {75, 75}, strip);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGlyph(gearGlyph(), false);
    grid->setColumnMinimumWidth(4, 100 - 7);
    grid->addWidget(BitBtn1, 0, 4, Qt::AlignCenter);
    connect(BitBtn1, &QAbstractButton::clicked, this,
            [this] { guarded([this] { BitBtn1Click(); }); });
    return strip;
}

QWidget* TmainForm::buildRightColumn() {
    auto* column = new QWidget(this);
    column->setFixedWidth(330 + 10);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 1, 10, 7);
    stack->setSpacing(0);

    // The selected product takes the room a taller screen gives, so its picture reads from afar.
    QWidget* selected = blackPanel(column);
    selected->setMinimumHeight(177);
    auto* inner = new QVBoxLayout(selected);
    inner->setContentsMargins(0, 0, 0, 4);
    inner->setSpacing(2);
    inner->addWidget(headerStrip(QStringLiteral("SEÇİLEN ÜRÜN"), {}, selected));
    secUrun = new TPictureBox(selected);
    secUrun->setObjectName(QStringLiteral("secUrun"));
    // Ignored size policies let the picture take whatever room the column gives, without its
    // pixmap widening or stretching the column.
    secUrun->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    inner->addWidget(secUrun, 1);
    secUrunLbl = whiteLabel(QStringLiteral("SEÇİLEN ÜRÜN"), 17, true, selected);
    secUrunLbl->setObjectName(QStringLiteral("secUrunLbl"));
    secUrunLbl->setContentsMargins(20, 0, 4, 0);
    // A minimum width of 1 keeps a long product name from widening the column.
    secUrunLbl->setMinimumWidth(1);
    inner->addWidget(secUrunLbl);
    stack->addWidget(selected, 1);
    stack->addWidget(buildLabelRow(column));

    pluEdit = new QLineEdit(column);
    pluEdit->setObjectName(QStringLiteral("pluEdit"));
    pluEdit->setFont(pixelFont(20, true));
    pluEdit->setMinimumHeight(40);
    pluEdit->setPlaceholderText(QStringLiteral("PLU / BARKOD"));
    connect(pluEdit, &QLineEdit::returnPressed, this, [this] { guarded([this] { findPlu(); }); });
    stack->addWidget(pluEdit);
    stack->addSpacing(8);

    keyb = new TTouchKeyboard(column);
    keyb->setObjectName(QStringLiteral("keyb"));
    keyb->setFixedSize(330, 182);
    keyb->setFont(pixelFont(17, true));
    keyb->OnKeyClick = [this](QObject* sender, int index) {
        // Capturing by reference is enough here, because guarded runs the handler before the
        // callback returns.
        guarded([&] { keybKeyClick(sender, index); });
    };
    stack->addWidget(keyb);
    return column;
}

QWidget* TmainForm::buildLabelRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setFixedHeight(64);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 7, 0, 7);
    layout->setSpacing(6);
    printButton = pictureButton(QStringLiteral("ETİKET YAZDIR"), {0, 50}, row);
    printButton->setObjectName(QStringLiteral("printButton"));
    printButton->setMaximumWidth(QWIDGETSIZE_MAX);
    printButton->setMinimumWidth(0);
    // The print button takes all of the row not used by the fixed 60-pixel menu button.
    printButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    printButton->Face = QColor(0x2e, 0x7d, 0x32);
    connect(printButton, &QAbstractButton::clicked, this,
            [this] { guarded([this] { Button2Click(); }); });
    layout->addWidget(printButton, 1);
    labelMenuButton = pictureButton(QStringLiteral("⋯"), {60, 50}, row);
    labelMenuButton->setObjectName(QStringLiteral("labelMenuButton"));
    auto* menu = new QMenu(labelMenuButton);
    menu->setFont(pixelFont(20));
    menu->addAction(QStringLiteral("Etiket önizleme"), this,
                    [this] { guarded([this] { Button3Click(); }); });
    menu->addAction(QStringLiteral("Etiket dizaynı"), this,
                    [this] { guarded([this] { Button1Click(); }); });
    connect(labelMenuButton, &QAbstractButton::clicked, this, [this, menu] {
        // The menu pops up under the button's lower-left corner.
        menu->popup(labelMenuButton->mapToGlobal(QPoint(0, labelMenuButton->height())));
    });
    layout->addWidget(labelMenuButton);
    return row;
}

QWidget* TmainForm::buildProductArea() {
    auto* area = new QWidget(this);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 7);
    column->setSpacing(4);

    // Page 0 holds the group buttons and page 1 the import status with its progress bar; the
    // import handlers switch between them.
    Notebook1 = new QStackedWidget(area);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->setFixedHeight(64);
    grupPanel = new QWidget(Notebook1);
    grupPanel->setObjectName(QStringLiteral("grupPanel"));
    Notebook1->addWidget(grupPanel);
    auto* statusPage = new QWidget(Notebook1);
    auto* statusRow = new QHBoxLayout(statusPage);
    statusRow->setContentsMargins(20, 4, 8, 4);
    Label12 = whiteLabel(QString(), 17, true, statusPage);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setMinimumWidth(1);
    statusRow->addWidget(Label12, 3);
    importProgress = new QProgressBar(statusPage);
    importProgress->setObjectName(QStringLiteral("importProgress"));
    importProgress->setTextVisible(true);
    importProgress->setMinimumHeight(30);
    statusRow->addWidget(importProgress, 2);
    Notebook1->addWidget(statusPage);
    column->addWidget(Notebook1);

    urunPanel = blackPanel(area);
    urunPanel->setObjectName(QStringLiteral("urunPanel"));
    auto* grid = new QGridLayout(urunPanel);
    grid->setContentsMargins(20, 0, 0, 0);
    grid->setSpacing(0);
    // Five equal columns and four equal rows; createButtons places each cell at row k / 5, column
    // k % 5.
    for (int c = 0; c < 5; ++c) grid->setColumnStretch(c, 1);
    for (int r = 0; r < 4; ++r) grid->setRowStretch(r, 1);
    column->addWidget(urunPanel, 1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(20, 3, 0, 3);
    bar->setSpacing(6);
    const QString captions[] = {"<<", "<", ">", ">>"};
    for (int tag = 0; tag < 4; ++tag) {
        TGlyphButton* button = pictureButton(captions[tag], {60, 50}, area);
        // Tags 0 to 3 select first, previous, next and last page in OnNavigate.
        button->Tag = tag;
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { guarded([&] { OnNavigate(button); }); });
        pageButtons.append(button);
        bar->addWidget(button);
    }
    bar->addStretch(1);
    BitBtn2 = pictureButton(QString(), {99, 50}, area);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGlyph(magnifierGlyph(), false);
    connect(BitBtn2, &QAbstractButton::clicked, this,
            [this] { guarded([this] { BitBtn2Click(); }); });
    bar->addWidget(BitBtn2);
    column->addLayout(bar);
    return area;
}

// Returns false after showing the message of a velora or standard exception, so callers can stop a
// chain of steps. Any other exception propagates.
bool TmainForm::guarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const velora::Exception& e) {
        ShowError(e.message());
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// ---- Start-up and shut-down

void TmainForm::FormCreate() {
    const bool connected = guarded([this] {
        DataMod = std::make_unique<TDataMod>();
        DataMod->ConnectToDB(BaseDir() + QStringLiteral("VELORAS.FDB"));
    });
    // The scale is set up only once the database connected; otherwise the error has been shown and
    // the scale stays closed. Posting the event lets it run from the event loop, after the
    // constructor has returned.
    if (connected) QCoreApplication::postEvent(this, new QEvent(WM_CREATETERAZI));
}

bool TmainForm::event(QEvent* e) {
    if (e->type() == WM_CREATETERAZI) {
        // The pause before the scale opens, without holding the window still meanwhile.
        QTimer::singleShot(kCreateTeraziDelayMs, this, [this] { WMCreateTerazi(); });
        return true;
    }
    return QWidget::event(e);
}

void TmainForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // FormShow runs only on the first show, so a hidden and re-shown window keeps its keypad and
    // groups.
    if (shown_) return;
    shown_ = true;
    guarded([this] { FormShow(); });
}

void TmainForm::FormShow() {
    readYazici();
    createKeyb();
    createGroups();
    Notebook1->setCurrentIndex(0);
}

void TmainForm::WMCreateTerazi() {
    // The && stops at the first failing step: if the scale does not open, the listener is not
    // started and the grid is not built, and started_ stays false.
    started_ = guarded([this] { createTerazi(); }) && guarded([this] { createReader(); }) &&
               guarded([this] {
                   urunQ.Connection = DataMod.get();
                   createButtons();
                   FCurIndex = 0;
                   // The grid starts on the first page of all products, ordered by name.
                   showSelection(ProductStatement());
               });
}

void TmainForm::createTerazi() {
    FNVKTerazi = std::make_unique<TNVKTerazi>();
    // Applies the scale settings from the settings file, as the monitor command does.
    ConfigureTerazi(*FNVKTerazi, ReaderWriter());
    // Raised on the port's thread: handed over, never waited for.
    FNVKTerazi->OnKGChanged = [h = handover_, this](double KG) {
        // The weight is captured by value, so the reading stays as it was when the port raised it.
        h->post([this, KG] { onKgChange(KG); });
    };
    FNVKTerazi->OnReadString = [this](QString& S) { onReadStr(S); };
    FNVKTerazi->Open();
    // Opening the scale disarms the tare. The key is recoloured only once the keypad exists, since
    // this can run before or after FormShow builds it.
    FReadDara = false;
    if (keyb->KeyCount() > kDaraKey) keyb->SetKeyColor(kDaraKey, keyb->Key(0).Color);
}

void TmainForm::createReader() {
    FNVKDataReader = std::make_unique<TVLTeraziReader>(*DataMod);
    // Raised on a connection's thread: handed over, in order, never waited for.
    FNVKDataReader->onReadStream = [h = handover_, this](void*) {
        h->post([this] { guarded([this] { startDataReading(); }); });
    };
    FNVKDataReader->OnStatus = [h = handover_, this](void*, const QString& Status) {
        h->post([this, Status] { ReadStatus(Status); });
    };
    FNVKDataReader->OnFinish = [h = handover_, this](void*) {
        h->post([this] { guarded([this] { ReadFinish(); }); });
    };
    // The listener's port comes from SERVER/PORT in the settings, or 4287 when unset.
    FNVKDataReader->Start(
        ReaderWriter().ReadInteger(QStringLiteral("SERVER"), QStringLiteral("PORT"), 4287));
}

void TmainForm::freeTerazi() {
    if (!FNVKTerazi) return;
    // An error while closing is swallowed, so neither a reconfiguration nor the shutdown stops on
    // a broken port.
    try {
        FNVKTerazi->close();
    } catch (...) {
    }
    FNVKTerazi.reset();
}

void TmainForm::FormDestroy() {
    handover_->detach();  // nothing more reaches this window from the background threads
    // Detaching comes first, so a reading raised while the port closes is dropped instead of
    // reaching a window being destroyed.
    freeTerazi();
    if (FNVKDataReader) {
        FNVKDataReader->clearEvents();
        FNVKDataReader.reset();  // stops listening; an import under way gives up and rolls back
    }
}

// ---- The weighing display

void TmainForm::onKgChange(double KG) {
    // While armed, the next reading becomes the tare and does not change the weight, and the DARA
    // key returns to the colour of key 0.
    if (FReadDara) {
        FReadDara = false;
        keyb->SetKeyColor(kDaraKey, keyb->Key(0).Color);
        // Labels change only when the value changes, so a repeating scale line causes no repaint.
        if (KG != FDara) {
            FDara = KG;
            daraLabel->setText(formatFloat(kWeightFormat, FDara));
            setTutarLabel();
        }
    } else if (KG != FKG) {
        FKG = KG;
        agirlik->setText(formatFloat(kWeightFormat, FKG));
        setTutarLabel();
    }
}

void TmainForm::onReadStr(QString&) {}

void TmainForm::setTutarLabel() {
    fiyatLabel->setText(formatFloat(kMoneyFormat, FFiyat));
    // The amount is net weight times unit price: 1.250 kg with 0.050 kg tare at 120 gives 144.00.
    tutarLabel->setText(formatFloat(kMoneyFormat, (FKG - FDara) * FFiyat));
}

// ---- The product grid

QString TmainForm::ProductStatement() {
    return QString::fromUtf8(kProductColumns) + QStringLiteral("ORDER BY TRIM(S.CINSI)");
}

QString TmainForm::GroupStatement(const QString& group) {
    // The group code is inlined through QuotedSQL; the other statements use parameters that
    // showSelection binds.
    return QString::fromUtf8(kProductColumns) + QStringLiteral("WHERE S.GRUPKODU = ") +
           QuotedSQL(group) + QStringLiteral(" ORDER BY TRIM(S.CINSI)");
}

QString TmainForm::SearchStatement() {
    return QString::fromUtf8(kProductColumns) +
           QStringLiteral("WHERE S.CINSI LIKE :CINSI ORDER BY TRIM(S.CINSI)");
}

QString TmainForm::PluStatement() {
    return QString::fromUtf8(kProductColumns) +
           QStringLiteral(
               "INNER JOIN TBLBARKOD BR ON BR.BIRIMID = B.ID AND BR.STOKID = S.ID  "
               "WHERE BR.BARKOD LIKE :PLU ORDER BY TRIM(S.CINSI)");
}

QString TmainForm::SelectionStatement(int birimId, const QString& stokId) {
    return QStringLiteral(
               "SELECT    S.ID, S.SATISFIYATI, S.SATKDV AS KDV  FROM TBLBIRIMLER B  "
               "LEFT OUTER JOIN TBLSTOKLAR S ON S.ID = B.STOKID  WHERE B.ID = ") +
           QString::number(birimId) + QStringLiteral(" AND ") + QStringLiteral("   STOKID = ") +
           stokId;
}

QString TmainForm::CellPriceText(double kdv, double satisFiyati, const QString& birimAdi) {
    const double K = std::nearbyint(kdv);  // the default rounding: halves to the even number
    // The shown price includes VAT at the rounded rate: KDV 18 and price 100 give "118.00 TL / "
    // followed by the unit name.
    return formatFloat(kMoneyFormat, (K + 100) / 100 * satisFiyati) + QStringLiteral(" TL / ") +
           birimAdi;
}

void TmainForm::createGroups() {
    if (!DataMod || !DataMod->connected()) return;  // the start-up already said why
    qDeleteAll(grupButtons_);
    grupButtons_.clear();
    // A widget takes only one layout, so the old grid must be gone before a new one is set on
    // grupPanel.
    delete grupLayout_;
    grupLayout_ = new QGridLayout(grupPanel);
    grupLayout_->setContentsMargins(20, 4, 0, 4);
    grupLayout_->setSpacing(6);

    std::unique_ptr<TQuery> q = DataMod->CreateQ();
    DataMod->openQuery(QStringLiteral("Select DISTINCT(GRUPKODU) AS GRUP From TBLSTOKLAR"),
                       q.get());
    // The bar always has 5 to 10 equal columns: 3 groups fill 3 of 5 columns, and of 14 groups
    // only the first 10 get buttons.
    const int N = std::clamp(q->RecordCount(), 5, 10);
    for (int c = 0; c < N; ++c) grupLayout_->setColumnStretch(c, 1);  // 100 / N percent each
    int I = 1;
    for (q->First(); !q->Eof() && I <= N; q->Next(), ++I) {
        const QString grup = q->FieldByName(QStringLiteral("GRUP")).AsString();
        TGlyphButton* button =
            pictureButton(grup.isEmpty() ? QStringLiteral("  ") : grup, {0, 0}, grupPanel);
        button->setMinimumSize(0, 0);
        button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        button->setFont(pixelFont(16, true));
        button->setObjectName(QStringLiteral("GRUPBUTTON") + QString::number(I));
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { guarded([&] { OnGrupButtonClick(button); }); });
        grupLayout_->addWidget(button, 0, I - 1);
        grupButtons_.append(button);
    }
    DataMod->closeQ(q.get());
}

void TmainForm::OnGrupButtonClick(TGlyphButton* Sender) {
    // The caption is the group code itself.
    showSelection(GroupStatement(Sender->text()));
}

void TmainForm::createButtons() {
    auto* grid = static_cast<QGridLayout*>(urunPanel->layout());
    // Makes panelCount hidden cells, one per grid slot; for example k = 7 sits at row 1, column 2.
    // updateButtons shows the ones it fills.
    for (int k = 0; k < panelCount; ++k) {
        auto* cell = new TProductCell(urunPanel);
        cell->setVisible(false);
        grid->addWidget(cell, k / 5, k % 5);
        TGlyphButton* button = cell->resimButton();
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { guarded([&] { OnButtonClick(button); }); });
        cells.append(cell);
    }
}

void TmainForm::showSelection(const QString& statement, const QString& param,
                              const QVariant& value) {
    // Closing and clearing parameters first keeps a binding from an earlier search out of the new
    // statement. At most one parameter is bound, and the view returns to page 0.
    urunQ.Close();
    urunQ.ClearParams();
    if (!param.isEmpty()) urunQ.ParamByName(param) = value;
    DataMod->openQuery(statement, &urunQ);
    FCurIndex = 0;
    updateButtons();
}

void TmainForm::updateButtons() {
    if (!urunQ.Active()) return;  // closed during an import: the grid keeps what it shows
    // The glyph size follows the panel's current size, so after a resize the cache makes new
    // glyphs instead of reusing old ones.
    const QSize glyphSize(urunPanel->width() / 5, urunPanel->height() / 5);
    // Updates are held off while all cells change, so the grid repaints once.
    urunPanel->setUpdatesEnabled(false);
    urunQ.First();
    // Skips to the page's first row: page 2 starts at row 2 × panelCount.
    urunQ.MoveBy(FCurIndex * panelCount);
    // Field positions are looked up once, then each row is read by index.
    const int id = urunQ.FieldIndex(QStringLiteral("ID"));
    const int stokId = urunQ.FieldIndex(QStringLiteral("STOKID"));
    const int resim = urunQ.FieldIndex(QStringLiteral("RESIM"));
    const int cinsi = urunQ.FieldIndex(QStringLiteral("CINSI"));
    const int birimAdi = urunQ.FieldIndex(QStringLiteral("BIRIMADI"));
    const int kdv = urunQ.FieldIndex(QStringLiteral("KDV"));
    const int fiyat = urunQ.FieldIndex(QStringLiteral("SATISFIYATI"));
    int I = 0;
    for (; !urunQ.Eof() && I <= panelCount - 1; urunQ.Next(), ++I) {
        const QVariantList& row = urunQ.Rows[urunQ.RecNo()];
        TProductCell* cell = cells[I];
        cell->fiyatLabel()->setText(
            CellPriceText(row[kdv].toDouble(), row[fiyat].toDouble(), row[birimAdi].toString()));
        cell->cinsiLabel()->setText(row[cinsi].toString());
        TGlyphButton* button = cell->resimButton();
        button->setText(QString());
        // The unit ID goes in Tag and the stock ID in Hint as text; OnButtonClick reads both back
        // to fetch the price.
        button->Tag = row[id].toInt();
        button->Hint = QString::number(row[stokId].toLongLong());
        const TGlyphCache::Glyph glyph = glyphs_.glyph(row[resim].toByteArray(), glyphSize);
        button->setGlyph(glyph.pixmap, glyph.empty);
    }
    // Cells past the last row are hidden, so a short last page shows empty slots instead of old
    // products.
    for (int k = 0; k < cells.size(); ++k) cells[k]->setVisible(k < I);
    urunPanel->setUpdatesEnabled(true);
}

void TmainForm::OnNavigate(TGlyphButton* Sender) {
    if (!urunQ.Active()) return;  // no rows to page through while an import runs
    const int R = urunQ.RecordCount();
    // With R = 2 × panelCount + 1 rows the last page is 2. With no rows it is 0.
    const int last = R > 0 ? (R - 1) / panelCount : 0;
    int P = FCurIndex;
    switch (Sender->Tag) {
        case 0:
            P = 0;
            break;
        case 1:
            P = FCurIndex - 1;
            break;
        case 2:
            P = FCurIndex + 1;
            break;
        case 3:
            P = last;
            break;
    }
    // The clamp makes "<" on the first page and ">" on the last do nothing, and the grid is
    // refilled only when the page really changes.
    P = std::clamp(P, 0, last);
    if (P != FCurIndex) {
        FCurIndex = P;
        updateButtons();
    }
}

void TmainForm::OnButtonClick(TGlyphButton* Sender) {
    auto* cell = qobject_cast<TProductCell*>(Sender->parentWidget());
    // The caption comes from the cell that holds the button.
    if (cell) secUrunLbl->setText(cell->cinsiLabel()->text());
    secUrun->setPixmap(Sender->glyph());  // with its frame

    std::unique_ptr<TQuery> q = DataMod->CreateQ();
    DataMod->openQuery(SelectionStatement(Sender->Tag, Sender->Hint), q.get());
    FBirimID = Sender->Tag;
    // The IDs and prices are read from the first row of the selection.
    FStokID = int(q->FieldByName(QStringLiteral("ID")).AsInteger());
    const double F = q->FieldByName(QStringLiteral("SATISFIYATI")).AsFloat();
    const double V = q->FieldByName(QStringLiteral("KDV")).AsFloat();
    DataMod->closeQ(q.get());
    // The unit price includes VAT: KDV 18 and price 50 give 59. It also recomputes the amount at
    // once.
    FFiyat = (V + 100) / 100 * F;
    setTutarLabel();
}

void TmainForm::BitBtn2Click() {
    // Without a dialog hook, or with nothing typed, the pattern is "%%", which matches every
    // product name.
    const QString text = AskCinsi ? AskCinsi() : QString();
    showSelection(SearchStatement(), QStringLiteral("CINSI"), QString('%' + text + '%'));
}

// ---- The settings

void TmainForm::readYazici() {
    // Without a printer in the settings, the system's default printer is used.
    FYazici = ReaderWriter().ReadString(QStringLiteral("TERAZI"), QStringLiteral("YAZICI"),
                                        QPrinterInfo::defaultPrinterName());
}

void TmainForm::BitBtn1Click() {
    TayarlarForm settings(this);
    if (RunSettings(settings) != QDialog::Accepted) return;
    // Only an accepted settings dialog reopens the scale with the new settings and rereads the
    // printer.
    freeTerazi();
    createTerazi();
    readYazici();
}

// ---- The label

void TmainForm::loadReport() {
    const double kg = FKG, dara = FDara;  // one pair of values for every variable
    const TLabelProduct product = WeighedLabel::ReadProduct(*DataMod, FBirimID, FStokID);
    // The label gets the weight and tare as they stood when loadReport began, with the product of
    // the last selected cell.
    WeighedLabel::Prepare(frxReport, FYazici, WeighedLabel::Weighed(product, kg, dara));
}

void TmainForm::prepareLabel() {
    loadReport();
    // An empty file name after loadReport is reported as a missing template, before any attempt to
    // prepare the report.
    if (frxReport.FileName().isEmpty())
        throw velora::Exception(
            QStringLiteral("There is no label template %1 beside the program. "
                           "Design the label in the settings (Yazdırma, Dizayn).")
                .arg(QLatin1String(WeighedLabel::kTemplateName)));
    if (!frxReport.PrepareReport())
        throw velora::Exception(QStringLiteral("The label cannot be made from %1: %2")
                                    .arg(frxReport.FileName(), frxReport.lastError()));
}

void TmainForm::Button1Click() {
    loadReport();
    velora::report::Designer designer(frxReport, this);
    // The designer opens on the current product's data and suggests the template path for saving.
    designer.suggestedFileName = WeighedLabel::TemplatePath();
    RunDesigner(designer);
}

void TmainForm::Button2Click() {
    // Preparing first means an error stops here and guarded shows it, before any print or preview
    // window opens.
    prepareLabel();
    velora::report::Print(frxReport, this);
}

void TmainForm::Button3Click() {
    prepareLabel();
    velora::report::ShowPreview(frxReport, this);
}

// ---- The keypad

void TmainForm::createKeyb() {
    keyb->ClearKeys();
    const int W = keyb->width(), T = keyb->height();
    // On the 330×182 keypad this gives rows of H = 36 and keys of KW = 82. Digits fill three
    // columns under the top row. ENTER is full height at x = 248, and DARA spans the top 248
    // pixels.
    const int H = T / 5, A = W / 4, KW = (W - A) / 3;
    const QString captions[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "00", "0", "C"};
    for (int K = 1; K <= 12; ++K)
        keyb->AddKey(
            {K, captions[K - 1], {}, ((K - 1) % 3) * KW, ((K - 1) / 3 + 1) * H, KW, H, {}, false});
    keyb->AddKey({13, QStringLiteral("ENTER"), {}, W - KW, 0, KW, T, kEnterKey, false});
    keyb->AddKey({14, QStringLiteral("DARA"), {}, 0, 0, W - KW, H, {}, false});
}

void TmainForm::keybKeyClick(QObject*, int Index) {
    const int value = keyb->Key(Index).KeyValue;
    // Values 1–9 append a digit, 10 appends "00", 11 appends "0", 12 clears, 13 searches, and 14
    // toggles the tare arming.
    if (value >= 1 && value <= 9)
        pluEdit->setText(pluEdit->text() + QString::number(value));
    else if (value == 10)
        pluEdit->setText(pluEdit->text() + QStringLiteral("00"));
    else if (value == 11)
        pluEdit->setText(pluEdit->text() + QStringLiteral("0"));
    else if (value == 12)
        pluEdit->clear();
    else if (value == 13)
        findPlu();
    else if (value == 14) {
        FReadDara = !FReadDara;
        keyb->SetKeyColor(kDaraKey, FReadDara ? kDaraArmed : keyb->Key(0).Color);
    }
}

void TmainForm::findPlu() {
    if (pluEdit->text().isEmpty()) return;
    // Only a leading wildcard is added, so "123" finds barcodes ending in 123, such as 9990123.
    showSelection(PluStatement(), QStringLiteral("PLU"), QString('%' + pluEdit->text()));
}

// ---- The catalogue listener

void TmainForm::showStatus(const QString& text) {
    Label12->setText(text);
    // The text is also emitted as statusShown for anyone connected to the window.
    emit statusShown(text);
}

void TmainForm::startDataReading() {
    showStatus(QStringLiteral("DATA GÜNCELLENİYOR"));
    // A 0–0 range shows the bar as busy until a status with a count arrives.
    importProgress->setRange(0, 0);  // busy until the first count arrives
    Notebook1->setCurrentIndex(1);
    // Closing the query freezes the grid as it is and stops paging, since updateButtons and
    // OnNavigate check Active.
    urunQ.Close();
}

void TmainForm::ReadStatus(const QString& Status) {
    showStatus(Status);
    if (const auto progress = statusProgress(Status)) {
        // Keeping the maximum at least 1 keeps a zero total out of the busy state: "(5 / 0)" gives
        // range 0–1 at value 1. The value is capped at the total.
        importProgress->setRange(0, std::max(progress->second, 1));
        importProgress->setValue(std::min(progress->first, std::max(progress->second, 1)));
    }
}

void TmainForm::ReadFinish() {
    showStatus(QStringLiteral("GÜNCELLEME BİTTİ"));
    // The grid's last statement is reopened, if one was set, so new catalogue data shows on page
    // 0.
    if (!urunQ.SQL.isEmpty()) DataMod->openQuery(urunQ.Text(), &urunQ);
    FCurIndex = 0;
    updateButtons();
    // The groups are rebuilt, since the import can change the set of group codes.
    createGroups();
    Notebook1->setCurrentIndex(0);
}
