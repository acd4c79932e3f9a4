/*
 * Implements the per-test temporary folder and a guard that makes permission bits apply when tests
 * run as root. The guard hands the folder's tree to uid 65534 and switches this thread's
 * file-system uid to it until the guard is destroyed.
 */
#include "support/TestFolder.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <QDirIterator>
#include <QFile>

TestFolder::TestFolder() {
    EXPECT_TRUE(dir_.isValid());
}

void TestFolder::write(const QString& name, const QByteArray& bytes) const {
    QFile f(file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    f.write(bytes);
}

QByteArray TestFolder::read(const QString& name) const {
    QFile f(file(name));
    // A missing or unreadable file reads as an empty array, not as a failure.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

BoundByPermissions::BoundByPermissions(const QString& folder) {
    // A non-root run already obeys permission bits, so nothing changes and the destructor leaves
    // the uid alone.
    if (geteuid() != 0) return;
    const uid_t nobody = 65534;
    // The iterator is made before the chown calls; it visits every entry below the folder.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    EXPECT_EQ(chown(QFile::encodeName(folder).constData(), nobody, nobody), 0);
    while (it.hasNext())
        EXPECT_EQ(chown(QFile::encodeName(it.next()).constData(), nobody, nobody), 0);
    // Leaving file-system uid 0 drops the capabilities that override permission bits.
    setfsuid(nobody);
    switched_ = true;
}

BoundByPermissions::~BoundByPermissions() {
    if (switched_) setfsuid(0);
}
