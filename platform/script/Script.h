#pragma once

#include <QString>
#include <chrono>
#include <memory>

#include "platform/script/Environment.h"
#include "platform/script/Interpreter.h"
#include "platform/script/ScriptError.h"

namespace velora::script {

// One instance of the script engine for the "PascalScript" dialect: a Delphi-style Pascal
// subset with the standard library of the run-time (IntToStr, Copy, Pos, FormatFloat, ...),
// functions and variables the host adds, compiled once and called by function name.
// Instances share nothing. One thread at a time uses an instance; interrupt() may come from any.
// Scripts reach no files, processes or network: only what the host registers.
class Script {
public:
    // A call running longer than this stops with an error, so a runaway script never
    // freezes the counter.
    static constexpr std::chrono::milliseconds kCallTimeLimit{1000};

    Script();
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Registers a host function from its declaration ("function F(S: String): Real"); the
    // result type is the text after the last colon. Throws CompileError for a declaration that
    // does not read. Names stay registered when the source changes.
    void addFunction(const QString& declaration, HostCallback callback, const QString& category,
                     const QString& description);
    // Whether a name means something to the script: a declaration of its source, a host
    // function or variable, or the standard library.
    bool isVisible(const QString& name) const;

    // Sets a visible variable, or adds a host variable of that type name (Variant when unknown).
    void setVariable(const QString& name, const QString& typeName, const Value& value);
    std::optional<Value> variable(const QString& name) const;

    // Replaces the source and compiles it. On failure the script offers no function and the
    // error's message and position are kept.
    bool compile(const QString& source);
    bool compiled() const { return interpreter_.program() != nullptr; }
    const QString& errorMessage() const { return errorMessage_; }
    Pos errorPos() const { return errorPos_; }

    // Whether the source itself declares that function (not the host or the library).
    bool hasFunction(const QString& name) const;
    // Calls a function the source declares; Null when it declares none of that name.
    // Errors of the running script reach the caller as ScriptError (with its position) or
    // ScriptAbort (time limit, interruption).
    Value call(const QString& name, const ValueList& args);
    // Runs the main block "begin ... end." of the source.
    void runMain();

    void setTimeLimit(std::chrono::milliseconds limit) { interpreter_.setTimeLimit(limit); }
    // Stops the running call and every later one, from any thread, until resume().
    void interrupt() { interpreter_.interrupt(); }
    void resume() { interpreter_.resume(); }

private:
    Environment env_;
    Interpreter interpreter_;
    QString errorMessage_;
    Pos errorPos_;

    // The function last called, so that calling KGBUL line after line looks it up once.
    QString lastName_;
    const FunctionDecl* lastFunction_ = nullptr;

    const FunctionDecl* findFunction(const QString& name) const;
};

}  // namespace velora::script
