#pragma once

#include "platform/Exception.h"

namespace velora::script {

// Where in the script something is: line and column from 1.
struct Pos {
    int line = 0;
    int col = 0;
    QString text() const { return QStringLiteral("%1:%2").arg(line).arg(col); }
};

// An error raised by a script or by the engine while it runs one. A script's own try/except
// catches it; kind is the Delphi class the handler may name (EConvertError, EDivByZero, ...).
class ScriptError : public Exception {
public:
    explicit ScriptError(const QString& message, QString kind = QStringLiteral("Exception"),
                         Pos pos = {})
        : Exception(message), kind_(std::move(kind)), pos_(pos) {}
    const QString& kind() const { return kind_; }
    Pos pos() const { return pos_; }

private:
    QString kind_;
    Pos pos_;
};

// A call stopped from outside the script (time limit, interruption). No script handler may
// catch it, or a runaway loop inside try/except would never end.
class ScriptAbort : public Exception {
public:
    using Exception::Exception;
};

// A script that does not compile: message and position, "line:column".
class CompileError : public Exception {
public:
    CompileError(const QString& message, Pos pos) : Exception(message), pos_(pos) {}
    Pos pos() const { return pos_; }

private:
    Pos pos_;
};

}  // namespace velora::script
