#include "settings/Tools.h"

#include <QMutex>

namespace {
QMutex observerMutex;  // guards observer: the hook is called from the import's thread too
TErrorObserver observer;
}  // namespace

void Error(const QString& Baslik, const QString& mesaj) {
    QMutexLocker lock(&observerMutex);
    if (observer) observer(Baslik, mesaj);
}

void SetErrorObserver(TErrorObserver newObserver) {
    QMutexLocker lock(&observerMutex);
    observer = std::move(newObserver);
}
