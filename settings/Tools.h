#pragma once

#include <QString>

// The error hook: the data module reports a failed statement here. It shows and keeps nothing
// and returns at once; callers carry on with their own handling.
void Error(const QString& Baslik, const QString& mesaj);
