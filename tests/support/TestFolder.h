#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder for one test, removed with it.
class TestFolder {
public:
    TestFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// Makes file permission bits bind this thread while it lives, also when the tests run as root:
// a root process gives the folder to an unprivileged user and takes on that user for file access.
class BoundByPermissions {
public:
    explicit BoundByPermissions(const QString& folder);
    ~BoundByPermissions();
    BoundByPermissions(const BoundByPermissions&) = delete;
    BoundByPermissions& operator=(const BoundByPermissions&) = delete;

private:
    bool switched_ = false;
};
