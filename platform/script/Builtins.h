#pragma once

#include <optional>

#include "platform/script/Value.h"

namespace velora::script {

// A function of the engine's standard library, called directly with its arguments.
struct Builtin {
    const char* name;
    int minArgs, maxArgs;
    unsigned refArgs;  // bit i set: argument i is a variable the function changes (a Ref)
    Value (*fn)(Value* args, int count);
};

// The standard function of that name, letter case ignored, or null.
const Builtin* findBuiltin(const QString& name);

// The standard constants: True, False, Null, Unassigned, Pi, rfReplaceAll, rfIgnoreCase.
std::optional<Value> builtinConstant(const QString& name);

}  // namespace velora::script
