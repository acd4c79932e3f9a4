#pragma once

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <functional>
#include <memory>

// Carries work from a background thread to a window's thread: queued, in order, and without the
// background thread ever waiting for the window. Once detached, what is handed over is dropped,
// so a thread that outlives the window cannot reach it.
class THandover {
public:
    explicit THandover(QObject* target) : target_(target) {}

    void post(std::function<void()> work) {
        QMutexLocker lock(&mutex_);
        if (target_) QMetaObject::invokeMethod(target_, std::move(work), Qt::QueuedConnection);
    }
    void detach() {
        QMutexLocker lock(&mutex_);
        target_ = nullptr;
    }

private:
    QMutex mutex_;     // guards target_ against detach while a thread posts
    QObject* target_;  // lives on its own thread; null once detached
};

using THandoverPtr = std::shared_ptr<THandover>;
