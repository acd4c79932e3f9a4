#pragma once

#include <optional>

#include "platform/script/Value.h"

namespace velora::script {

// The arguments of a standard function, seen where they are: variables are not copied.
class Args {
public:
    Args(Value* const* values, int count) : values_(values), count_(count) {}
    const Value& operator[](int i) const { return *values_[i]; }
    Value& var(int i) const { return *values_[i]; }  // an argument the function changes
    int size() const { return count_; }

private:
    Value* const* values_;
    int count_;
};

// A function of the engine's standard library, called directly with its arguments.
struct Builtin {
    const char* name;
    int minArgs, maxArgs;
    unsigned refArgs;  // bit i set: argument i is a variable the function changes
    Value (*fn)(Args args);
};

// The standard function of that name, letter case ignored, or null.
const Builtin* findBuiltin(const QString& name);

// The standard constants: True, False, Null, Unassigned, Pi, rfReplaceAll, rfIgnoreCase.
std::optional<Value> builtinConstant(const QString& name);

}  // namespace velora::script
