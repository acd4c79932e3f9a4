#pragma once

#include <QString>
#include <ostream>

// Qt strings in test failures as text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
