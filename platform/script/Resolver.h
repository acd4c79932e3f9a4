#pragma once

#include <functional>

#include "platform/script/Environment.h"

namespace velora::script {

// Binds every name of a parsed script to what it stands for: a frame slot, a global, a host
// variable, a constant (folded into a literal) or a function, and checks what the parser could
// not (undeclared names, argument counts, assignable targets, break outside a loop).
// Throws CompileError. `evaluate` computes constant expressions.
void resolve(Program& program, const Environment& env,
             const std::function<Value(const Expr&)>& evaluate);

}  // namespace velora::script
