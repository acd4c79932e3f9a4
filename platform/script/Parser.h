#pragma once

#include "platform/script/Ast.h"

namespace velora::script {

// Builds the syntax tree of a script. Throws CompileError with the position of the first fault.
std::unique_ptr<Program> parse(const QString& source);

// A declaration such as "function FillString(S: String; W: Integer): String": the name, the
// parameters (up to the first ")") and the result type, taken from the text after the last colon.
struct Declaration {
    QString name;
    std::vector<Param> params;
    std::optional<TypeSpec> result;
};
Declaration parseDeclaration(const QString& text);

// The type a type name stands for, or none.
std::optional<TypeSpec> typeNamed(const QString& name);

}  // namespace velora::script
