#include "weighing/ProductCell.h"

#include <QLabel>
#include <QVBoxLayout>

#include "weighing/GlyphButton.h"

namespace {

QLabel* cellLabel(const QString& name, const QString& text, Qt::Alignment alignment, bool bold,
                  QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(alignment | Qt::AlignVCenter);
    QFont font = label->font();
    font.setPixelSize(16);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white;"));
    label->setMinimumWidth(1);  // a long name is cut by the cell, never widens it
    return label;
}

}  // namespace

TProductCell::TProductCell(QWidget* parent) : QFrame(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x1b, 0x1f, 0x24));
    p.setColor(QPalette::ButtonText, Qt::white);
    setPalette(p);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    policy.setRetainSizeWhenHidden(true);  // a hidden cell keeps its place in the grid
    setSizePolicy(policy);

    cinsi_ =
        cellLabel(QStringLiteral("CINSILABEL"), QStringLiteral("CINSI"), Qt::AlignLeft, true, this);
    cinsi_->setWordWrap(true);
    fiyat_ = cellLabel(QStringLiteral("FIYATLABEL"), QStringLiteral("FIYAT"), Qt::AlignRight, false,
                       this);
    resim_ = new TGlyphButton(this);
    resim_->setObjectName(QStringLiteral("RESIMBUTTON"));
    resim_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    layout->addWidget(cinsi_);
    layout->addWidget(resim_, 1);
    layout->addWidget(fiyat_);
    // A name takes a second line only when it needs one; the picture gives up the room.
    cinsi_->setMaximumHeight(2 * QFontMetrics(cinsi_->font()).height());
    cinsi_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fiyat_->setFixedHeight(QFontMetrics(fiyat_->font()).height() + 2);
}
