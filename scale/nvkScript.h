#pragma once

#include <QString>
#include <memory>

#include "platform/script/Script.h"

using velora::script::Value;
using velora::script::ValueList;

// Hosts one script engine for the program: loads and compiles a script file, keeps a compile
// failure, calls a function of the script by name, and offers the script the host functions
// QuotedStr, FillString and ReplaceString (a name the engine already knows is not registered
// again, so the standard QuotedStr stays in force).
class TNVKScript {
public:
    TNVKScript();
    virtual ~TNVKScript();
    TNVKScript(const TNVKScript&) = delete;
    TNVKScript& operator=(const TNVKScript&) = delete;

    // The callback of every host function, the derived host's included: MethodName compared
    // without regard to case, Params in declaration order. An unknown name gives Unassigned.
    virtual Value CallMethod(const QString& MethodName, ValueList& Params);
    // Prepares the host's own engine (R is not used): the standard library is part of every
    // engine, so this registers the three host functions.
    virtual void installLib(velora::script::Script* R);
    // Registers one host function from its declaration with R, or with the host's own engine;
    // nothing when the name is already visible.
    virtual void AddMethodToScript(const QString& Nm, velora::script::Script* R = nullptr);
    virtual void AddVariable(const QString& name, const QString& typ, const Value& value);
    // The value of a script variable, or an empty string when no such name is visible.
    Value GetVariable(const QString& Name) const;

    // Replaces the source with the file's lines and compiles them; a missing file changes
    // nothing. The file is in the system's 8-bit code page unless a byte-order mark says else.
    void LoadFromFile(const QString& F);
    // Runs a function the script declares; Null when it declares none. Errors of the running
    // script reach the caller.
    Value call(const QString& funcName, const ValueList& Params);

    velora::script::Script& Script() { return *FScript; }
    bool HaveError() const { return FHaveError; }
    const QString& ErrorMessage() const { return FErrorMessage; }
    const QString& ErrorPos() const { return FErrorPos; }

    // S padded to width W with the first character of F (a blank when F is empty): on the
    // left when T is not 0, on the right when it is. An S longer than W comes back unchanged.
    static Value FillString(const QString& S, int W, const QString& F, int T);
    // Whether s, with "," read as ".", is a decimal number in full: leading blanks, a sign,
    // digits, a fraction and an exponent, each optional, but something after blanks and sign.
    static bool IsNumeric(const QString& s);

private:
    std::unique_ptr<velora::script::Script> FScript;
    bool FHaveError = false;
    QString FErrorPos;
    QString FErrorMessage;
};
