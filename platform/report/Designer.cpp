/*
 * A modal dialog that edits a Report in place. A toolbar adds and deletes objects, inserts
 * bracketed variables, previews and saves. A DesignCanvas shows the objects and drags them, and a
 * form beside it edits the selected object's fields. Canvas signals call showSelection, which
 * copies the object into the widgets under the loading_ flag. Any widget edit calls
 * applyProperties, which writes every widget value back into the object and repaints. Errors and
 * the save path go through the replaceable ShowError and AskFileName hooks.
 */
#include "platform/report/Designer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Exception.h"
#include "platform/report/Barcode.h"
#include "platform/report/DesignCanvas.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPrinter.h"

namespace velora::report {

namespace {

// The names the variable menu offers; each is inserted as "[NAME]" into the selected text or
// barcode.
const char* const kVariables[] = {"DARA",   "MIKTAR",   "CINSI",     "FIYAT",
                                  "BARKOD", "TAMTUTAR", "KURUSTUTAR"};

// A millimetre box with a range of 0 to max, one decimal and half-millimetre steps.
QDoubleSpinBox* millimetres(double max, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0, max);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

}  // namespace

Designer::Designer(Report& report, QWidget* parent) : QDialog(parent), report_(report) {
    setWindowTitle(QStringLiteral("Etiket dizaynı"));
    // Room for the whole toolbar, within the screen.
    const QSize room =
        parent && parent->screen() ? parent->screen()->availableSize() : QSize(1280, 720);
    // At most 1280 by 720, and smaller when the parent's screen has less room. Without a parent
    // screen the full 1280 by 720 is used.
    resize(std::min(1280, room.width()), std::min(720, room.height()));
    // Both hooks are public members given defaults here, so a caller can replace them after
    // construction.
    ShowError = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
    AskFileName = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Etiketi kaydet"),
                                            suggestedFileName);
    };

    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->setStyleSheet(QStringLiteral("QToolButton { padding: 8px 10px; font-size: 16px; }"));
    const std::pair<const char*, ReportObject::Kind> adds[] = {
        {"+ Yazı", ReportObject::Kind::Text},
        {"+ Barkod", ReportObject::Kind::Barcode},
        {"+ Çizgi", ReportObject::Kind::Line},
        {"+ Çerçeve", ReportObject::Kind::Rectangle},
        {"+ Resim", ReportObject::Kind::Picture}};
    // Each button passes its kind as an int to addObject, which casts it back to
    // ReportObject::Kind.
    for (const auto& [caption, kind] : adds)
        tools->addAction(QString::fromUtf8(caption), this,
                         [this, kind = kind] { addObject(int(kind)); });
    tools->addAction(QStringLiteral("Sil"), this, [this] { deleteSelected(); });
    auto* variables = new QMenu(this);
    for (const char* name : kVariables)
        variables->addAction(QString::fromLatin1(name), this,
                             [this, name] { insertVariable(name); });
    auto* insert = new QToolButton(tools);
    insert->setText(QStringLiteral("Değişken ekle"));
    insert->setMenu(variables);
    insert->setPopupMode(QToolButton::InstantPopup);
    tools->addWidget(insert);
    tools->addSeparator();
    tools->addAction(QStringLiteral("Önizleme"), this, [this] { preview(); });
    tools->addAction(QStringLiteral("Kaydet"), this, [this] { save(); });
    tools->addAction(QStringLiteral("Farklı kaydet"), this, [this] { saveAs(); });
    // The Delete and Save shortcuts call the same methods as the toolbar.
    new QShortcut(QKeySequence::Delete, this, [this] { deleteSelected(); });
    new QShortcut(QKeySequence::Save, this, [this] { save(); });

    canvas_ = new DesignCanvas(report_, this);
    // Both signals refill the form, so a drag on the canvas keeps the X, Y, width and height boxes
    // current while it runs.
    connect(canvas_, &DesignCanvas::selectionChanged, this, [this] { showSelection(); });
    connect(canvas_, &DesignCanvas::objectChanged, this, [this] { showSelection(); });

    auto* body = new QHBoxLayout;
    body->addWidget(canvas_, 1);
    body->addWidget(buildProperties());
    auto* root = new QVBoxLayout(this);
    root->addWidget(tools);
    root->addLayout(body, 1);
    // Called once with no selection, which disables every object field.
    showSelection();
}

Designer::~Designer() = default;

QWidget* Designer::buildProperties() {
    auto* panel = new QWidget(this);
    panel->setFixedWidth(320);
    auto* form = new QFormLayout(panel);
    pageWidth_ = millimetres(2000, panel);
    pageHeight_ = millimetres(2000, panel);
    // The minimum of 5 and maximum of 2000 mm keep the size inside the range LoadFromFile accepts:
    // more than 0 and at most 2000.
    pageWidth_->setMinimum(5);
    pageHeight_->setMinimum(5);
    pageWidth_->setValue(report_.pageMm.width());
    pageHeight_->setValue(report_.pageMm.height());
    // Either box rebuilds the page size from both values and repaints. These boxes are not guarded
    // by loading_, and objects keep their millimetre positions when the label size changes.
    for (QDoubleSpinBox* box : {pageWidth_, pageHeight_})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
            report_.pageMm = QSizeF(pageWidth_->value(), pageHeight_->value());
            canvas_->update();
        });
    form->addRow(QStringLiteral("Etiket genişliği"), pageWidth_);
    form->addRow(QStringLiteral("Etiket yüksekliği"), pageHeight_);

    x_ = millimetres(2000, panel);
    y_ = millimetres(2000, panel);
    w_ = millimetres(2000, panel);
    h_ = millimetres(2000, panel);
    text_ = new QLineEdit(panel);
    fontSize_ = new QDoubleSpinBox(panel);
    fontSize_->setRange(1, 500);
    fontSize_->setSuffix(QStringLiteral(" pt"));
    bold_ = new QCheckBox(QStringLiteral("Kalın"), panel);
    align_ = new QComboBox(panel);
    align_->addItems({QStringLiteral("Sola"), QStringLiteral("Ortaya"), QStringLiteral("Sağa")});
    rotation_ = new QComboBox(panel);
    rotation_->addItems({"0°", "90°", "180°", "270°"});
    symbology_ = new QComboBox(panel);
    symbology_->addItems(barcodeSymbologies());
    showText_ = new QCheckBox(QStringLiteral("Rakamlar görünsün"), panel);
    lineWidth_ = millimetres(50, panel);
    lineWidth_->setDecimals(2);
    lineWidth_->setSingleStep(0.1);
    form->addRow(QStringLiteral("X"), x_);
    form->addRow(QStringLiteral("Y"), y_);
    form->addRow(QStringLiteral("Genişlik"), w_);
    form->addRow(QStringLiteral("Yükseklik"), h_);
    form->addRow(QStringLiteral("Metin / veri"), text_);
    form->addRow(QStringLiteral("Yazı boyu"), fontSize_);
    form->addRow(QString(), bold_);
    form->addRow(QStringLiteral("Hizalama"), align_);
    form->addRow(QStringLiteral("Döndürme"), rotation_);
    form->addRow(QStringLiteral("Barkod türü"), symbology_);
    form->addRow(QString(), showText_);
    form->addRow(QStringLiteral("Çizgi kalınlığı"), lineWidth_);

    auto apply = [this] { applyProperties(); };
    for (QDoubleSpinBox* box : {x_, y_, w_, h_, fontSize_, lineWidth_})
        connect(box, &QDoubleSpinBox::valueChanged, this, apply);
    // textEdited fires only when the user types, not on setText, so showSelection filling the box
    // writes nothing back. The other widgets rely on loading_ instead.
    connect(text_, &QLineEdit::textEdited, this, apply);
    for (QCheckBox* box : {bold_, showText_}) connect(box, &QCheckBox::toggled, this, apply);
    for (QComboBox* box : {align_, rotation_, symbology_})
        connect(box, &QComboBox::currentIndexChanged, this, apply);
    return panel;
}

void Designer::showSelection() {
    const int i = canvas_->selected();
    const bool any = i >= 0;
    // Every field is disabled when nothing is selected. The per-kind rules below re-enable only
    // the fields the selected kind uses.
    for (QWidget* w :
         std::initializer_list<QWidget*>{x_, y_, w_, h_, text_, fontSize_, bold_, align_, rotation_,
                                         symbology_, showText_, lineWidth_})
        w->setEnabled(any);
    if (!any) return;
    const ReportObject& o = report_.objects[i];
    // Each setValue below emits a change signal, and loading_ makes applyProperties ignore them.
    // Without it, the first signal would write the other, still stale widget values into the
    // object.
    loading_ = true;
    x_->setValue(o.mm.x());
    y_->setValue(o.mm.y());
    w_->setValue(o.mm.width());
    h_->setValue(o.mm.height());
    // Skipping an unchanged text keeps the line edit's cursor and selection where they are.
    if (text_->text() != o.text) text_->setText(o.text);
    fontSize_->setValue(o.fontPoints);
    bold_->setChecked(o.bold);
    // HCenter is tested before Right; any other alignment shows as left.
    align_->setCurrentIndex(o.alignment & Qt::AlignHCenter ? 1
                            : o.alignment & Qt::AlignRight ? 2
                                                           : 0);
    // rotation is a multiple of 90 from 0 to 270, as fromJson and applyProperties store it, giving
    // indexes 0 to 3.
    rotation_->setCurrentIndex(o.rotation / 90);
    // Matched by upper-case name against the symbology list. An unknown name shows the first
    // entry, and the next applyProperties writes that entry's name into the object.
    symbology_->setCurrentIndex(
        std::max(0, int(barcodeSymbologies().indexOf(o.symbology.toUpper()))));
    showText_->setChecked(o.showText);
    lineWidth_->setValue(o.lineMm);
    const bool text = o.kind == ReportObject::Kind::Text,
               barcode = o.kind == ReportObject::Kind::Barcode;
    text_->setEnabled(text || barcode);
    for (QWidget* w : std::initializer_list<QWidget*>{fontSize_, bold_, align_, rotation_})
        w->setEnabled(text);
    symbology_->setEnabled(barcode);
    showText_->setEnabled(barcode);
    lineWidth_->setEnabled(o.kind == ReportObject::Kind::Line ||
                           o.kind == ReportObject::Kind::Rectangle);
    loading_ = false;
}

// Writes every field at once, including fields disabled for the object's kind. Disabled widgets
// still hold the values showSelection loaded, so those fields come back unchanged.
void Designer::applyProperties() {
    const int i = canvas_->selected();
    if (loading_ || i < 0) return;
    ReportObject& o = report_.objects[i];
    o.mm = QRectF(x_->value(), y_->value(), w_->value(), h_->value());
    o.text = text_->text();
    o.fontPoints = fontSize_->value();
    o.bold = bold_->isChecked();
    const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // An index of -1 (nothing chosen) falls back to left. Vertical centring is always added, as
    // alignOf does on load.
    o.alignment = aligns[std::max(0, align_->currentIndex())] | Qt::AlignVCenter;
    o.rotation = std::max(0, rotation_->currentIndex()) * 90;
    o.symbology = symbology_->currentText();
    o.showText = showText_->isChecked();
    o.lineMm = lineWidth_->value();
    canvas_->update();
}

void Designer::addObject(int kind) {
    ReportObject o;
    o.kind = ReportObject::Kind(kind);
    const QSizeF page = report_.pageMm;
    switch (o.kind) {
        case ReportObject::Kind::Text:
            // Defaults fit the current label. On a 58 by 40 mm label a text gets (2, 2, 54, 6) and
            // a barcode gets (2, 24, 54, 14) along the bottom edge. Widths never go below 5 mm.
            o.mm = QRectF(2, 2, std::max(5.0, page.width() - 4), 6);
            o.text = QStringLiteral("Yazı");
            break;
        case ReportObject::Kind::Barcode:
            o.mm =
                QRectF(2, std::max(0.0, page.height() - 16), std::max(5.0, page.width() - 4), 14);
            o.text = QStringLiteral("[BARKOD]");
            break;
        case ReportObject::Kind::Line:
            // A zero-height rectangle, which Report::paintPage draws as a horizontal line from its
            // top-left to its bottom-right corner.
            o.mm = QRectF(2, page.height() / 2, page.width() - 4, 0);
            break;
        case ReportObject::Kind::Rectangle:
            o.mm = QRectF(1, 1, page.width() - 2, page.height() - 2);
            break;
        case ReportObject::Kind::Picture: {
            const QString file =
                QFileDialog::getOpenFileName(this, QStringLiteral("Resim"), QString(),
                                             QStringLiteral("Resimler (*.png *.jpg *.jpeg *.bmp)"));
            QFile f(file);
            // A cancelled dialog or an unreadable file adds nothing. The picture bytes are stored
            // as read and are only decoded when painted.
            if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) return;
            o.picture = f.readAll();
            o.mm = QRectF(2, 2, 15, 15);
            break;
        }
    }
    // The new object goes last, so it is drawn on top and found first by a canvas hit test. It
    // also becomes the selection.
    report_.objects.append(o);
    canvas_->select(int(report_.objects.size()) - 1);
}

void Designer::deleteSelected() {
    const int i = canvas_->selected();
    if (i < 0) return;
    report_.objects.removeAt(i);
    // Clearing the selection keeps the canvas from holding an index that now names another object
    // or none.
    canvas_->select(-1);
}

void Designer::insertVariable(const QString& name) {
    const int i = canvas_->selected();
    if (i < 0 || (report_.objects[i].kind != ReportObject::Kind::Text &&
                  report_.objects[i].kind != ReportObject::Kind::Barcode)) {
        ShowError(QStringLiteral("Select a text or a barcode first: the variable goes into it."));
        return;
    }
    // The bracketed name goes at the end of the text, in the form that Report::evaluate replaces
    // with the expression's value.
    report_.objects[i].text += '[' + name + ']';
    showSelection();
    canvas_->update();
}

bool Designer::save() {
    // A template that was never loaded or saved has no file name, so the user is asked for a path.
    if (report_.FileName().isEmpty()) return saveAs();
    try {
        report_.SaveToFile(report_.FileName());
        return true;
    } catch (const Exception& e) {
        ShowError(e.message());
        return false;
    }
}

bool Designer::saveAs() {
    const QString path = AskFileName();
    if (path.isEmpty()) return false;
    try {
        // SaveToFile records path as the template's file name only on success, so later save calls
        // write there.
        report_.SaveToFile(path);
        return true;
    } catch (const Exception& e) {
        ShowError(e.message());
        return false;
    }
}

void Designer::preview() {
    // PrepareReport evaluates every expression and checks every barcode. When any of them fails,
    // its message is shown instead of a preview.
    if (!report_.PrepareReport()) {
        ShowError(QStringLiteral("The label cannot be made: ") + report_.lastError());
        return;
    }
    ShowPreview(report_, this);
}

}  // namespace velora::report
