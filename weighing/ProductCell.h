#pragma once

#include <QFrame>

class QLabel;
class TGlyphButton;

// One cell of the product grid: the name along the top ("CINSILABEL"), the price along the
// bottom ("FIYATLABEL") and the picture button between them ("RESIMBUTTON"), whose tag holds
// the unit row and whose hint the stock card. Made once, then only refilled, hidden and shown.
class TProductCell : public QFrame {
    Q_OBJECT

public:
    explicit TProductCell(QWidget* parent = nullptr);

    QLabel* cinsiLabel() const { return cinsi_; }
    QLabel* fiyatLabel() const { return fiyat_; }
    TGlyphButton* resimButton() const { return resim_; }

private:
    QLabel* cinsi_;
    QLabel* fiyat_;
    TGlyphButton* resim_;
};
