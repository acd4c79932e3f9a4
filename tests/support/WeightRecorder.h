#pragma once

#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "scale/Terazi.h"

// What a reader reports from its port thread, waited for by the test.
class WeightRecorder {
public:
    void attach(TTerazi& t) {
        t.OnReadString = [this](QString& s) { push(lines_, s); };
        t.OnKGChanged = [this](double kg) { push(weights_, kg); };
    }
    // What came since the last look, once there are at least n (or after 10 s).
    QStringList lines(size_t n) { return take(lines_, n); }
    std::vector<double> weights(size_t n) { return take(weights_, n); }
    std::vector<double> weightsSoFar() {
        std::lock_guard lock(mutex_);
        return std::exchange(weights_, {});
    }

private:
    std::mutex mutex_;  // guards lines_ and weights_, filled by the port thread
    std::condition_variable changed_;
    QStringList lines_;
    std::vector<double> weights_;

    template <class List, class T>
    void push(List& list, const T& v) {
        std::lock_guard lock(mutex_);
        list.push_back(v);
        changed_.notify_all();
    }
    template <class List>
    List take(List& list, size_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return size_t(list.size()) >= n; });
        return std::exchange(list, {});
    }
};
