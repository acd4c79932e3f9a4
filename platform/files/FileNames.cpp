/*
 * Resolves a file name on a case-sensitive file system by looking in its folder for a name that
 * differs only in letter case.
 */
#include "platform/files/FileNames.h"

#include <QDir>
#include <QFileInfo>

namespace velora::files {

QString findIgnoringCase(const QString& path) {
    const QFileInfo info(path);
    if (info.exists()) return path;
    const QDir dir = info.dir();
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0) return dir.filePath(name);
    return path;
}

}  // namespace velora::files
