#pragma once

#include <QWidget>

// The back office's stock card window.
class TyeniStokForm : public QWidget {
    Q_OBJECT

public:
    explicit TyeniStokForm(QWidget* parent = nullptr);
};
