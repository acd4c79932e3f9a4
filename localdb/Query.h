#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

#include "localdb/DataSet.h"

class TBaseDataModule;

// A query of the data layer: its statement, its parameters and, once open, every row of its
// result (so the record count is final and the cursor moves freely). Closing keeps the
// statement and the parameter values, so the query can be opened again as it was.
class TQuery : public TDataSet {
public:
    explicit TQuery(TBaseDataModule* connection = nullptr) : Connection(connection) {}

    TBaseDataModule* Connection;  // none: bound to the data module when first used
    QStringList SQL;              // the statement's text, item by item
    QString Text() const { return SQL.join(QStringLiteral("\r\n")); }

    // The value of parameter :NAME of the statement (letter case ignored); set it before Open.
    QVariant& ParamByName(const QString& name);
    const QList<QPair<QString, QVariant>>& Params() const { return params_; }
    void ClearParams() { params_.clear(); }

    bool Active() const { return active_; }
    // Runs the statement and fetches every row; throws velora::Exception with the server's text.
    void Open();
    // Runs the statement for its effect.
    void ExecSQL();
    void Close();

private:
    QList<QPair<QString, QVariant>> params_;
    bool active_ = false;

    TBaseDataModule& connection();
};
