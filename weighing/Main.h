#pragma once

#include <QWidget>

// The weighing terminal's one full-screen window.
class TmainForm : public QWidget {
    Q_OBJECT

public:
    explicit TmainForm(QWidget* parent = nullptr);
};
