#pragma once

#include <QString>
#include <functional>

// The error hook: the data module reports a failed statement here. It shows and keeps nothing
// and returns at once; callers carry on with their own handling.
void Error(const QString& Baslik, const QString& mesaj);

// Lets a test see what reaches the error hook while the observer is in place; none by default.
using TErrorObserver = std::function<void(const QString& Baslik, const QString& mesaj)>;
void SetErrorObserver(TErrorObserver observer);
