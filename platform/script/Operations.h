#pragma once

#include <bitset>

#include "platform/script/Ast.h"

namespace velora::script {

// The operators on values, by the Variant rules: numbers as numbers, two texts joined or
// compared as texts, a text beside a number read as a number, Unassigned as 0 or '', and any
// arithmetic on Null an "Invalid variant operation".
Value binaryOp(Tok op, const Value& a, const Value& b);
Value unaryOp(Tok op, const Value& a);
bool equals(const Value& a, const Value& b);
// Ordering of two values: negative, zero or positive.
int compare(const Value& a, const Value& b);

// The value converted to a declared type, as an assignment converts it.
Value coerce(const TypeSpec& type, const Value& v);

// A String or Char value as text without copying it (empty for other types); `buffer` holds
// the code unit of a Char.
QStringView textView(const Value& v, char16_t& buffer);

// The ordinal a set element stands for: a character's code or an integer.
std::optional<int64_t> ordinal(const Value& v);

// Strings longer than this are refused, so a runaway script cannot exhaust memory.
inline constexpr qsizetype kMaxStringLength = 1 << 24;
inline constexpr int64_t kMaxArrayLength = 1 << 22;
void checkLength(qsizetype length);

}  // namespace velora::script
